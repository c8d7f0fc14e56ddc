// The anchors that documents written for code-hosting sites link to: each
// heading's text, lower-cased, with everything but letters, digits, spaces,
// hyphens and underscores taken out and each space made a hyphen; a repeated
// anchor gets "-1", "-2", … in document order. Pure functions, so the corpus
// benchmark applies the same rule to dumped HTML.

const DROPPED = /[^\p{L}\p{M}\p{N} _-]/gu;

export function anchorOf(text) {
  return text.toLowerCase().replace(DROPPED, '').replace(/ /g, '-');
}

// The anchor of every text in order, repeats numbered as a later heading
// that already reads "x-1" would be: the number skips what is taken.
export function anchorsOf(texts) {
  const taken = new Map(); // anchor → how many repeats of it were numbered
  return texts.map((text) => {
    const base = anchorOf(text);
    let anchor = base;
    while (taken.has(anchor)) {
      const n = taken.get(base) + 1;
      taken.set(base, n);
      anchor = `${base}-${n}`;
    }
    taken.set(anchor, 0);
    return anchor;
  });
}

// Percent-decoded, or as written when the encoding is malformed.
export function decoded(text) {
  try { return decodeURIComponent(text); } catch { return text; }
}

// The index of the text whose anchor the fragment (after "#", as written,
// percent-encoded or not) names, or -1.
export function anchorIndex(fragment, texts) {
  return anchorsOf(texts).indexOf(decoded(fragment));
}
