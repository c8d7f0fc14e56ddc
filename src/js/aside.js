// Drawing diagrams in a document under construction: everything but the block
// being drawn is taken out of the page meanwhile (see setAside).

export const LIVE = 'live'; // on a top-level block: shown while the document is built

// The top-level block of #doc that holds el, or null.
export function topBlockOf(el, root) {
  let node = el;
  while (node && node.parentElement !== root) node = node.parentElement;
  return node;
}

// Takes the document out of #doc while it is being built, except for the
// top-level blocks holding `els`, which are then shown one at a time by
// `show(el)`. Each diagram brings its own style sheet, and every style sheet
// added restyles everything in the document, displayed or not; with the rest
// set aside, drawing a diagram costs the same in any document. `restore()`
// puts everything back in place; it answers false, and does nothing, when a
// newer document has replaced this one meanwhile.
export function setAside(els, root) {
  const places = new Map();
  for (const el of els) {
    const top = topBlockOf(el, root);
    if (!top || places.has(top)) continue;
    const place = document.createComment('');
    top.replaceWith(place);
    places.set(top, place);
  }
  // Node by node: a range's extractContents is quadratic in the webview.
  const rest = document.createDocumentFragment();
  while (root.lastChild) rest.insertBefore(root.lastChild, rest.firstChild);
  let current = null;
  const own = () => root.firstChild === current && root.childNodes.length <= 1;
  return {
    show(el) {
      if (!own()) return false;
      if (current) current.remove();
      current = null;
      for (const top of places.keys()) if (top.contains(el)) current = top;
      if (!current) return false;
      current.classList.add(LIVE);
      root.appendChild(current);
      return true;
    },
    restore() {
      if (!own()) return false;
      if (current) current.remove();
      for (const [top, place] of places) {
        top.classList.remove(LIVE);
        place.replaceWith(top);
      }
      root.appendChild(rest);
      return true;
    },
  };
}
