// The embedded faces are fetched and decoded when a layout first needs them,
// and the engine then holds that layout back until they are in (they are
// declared to block rather than swap, so no text is drawn twice). Asked for
// as soon as it is known that they will be needed, they arrive while the
// document is still being read and rendered instead.
function load(faces) {
  for (const face of faces) {
    try {
      document.fonts.load(face).catch(() => {});
    } catch { /* a face the runtime cannot parse is simply not preloaded */ }
  }
}

// Every page shows text and code in these two.
export function loadTextFaces() {
  load(['1em "MD Inter"', '1em "MD Mono"']);
}

// The typesetter's two faces that nearly every formula uses.
export function loadMathsFaces() {
  load(['1em KaTeX_Main', 'italic 1em KaTeX_Math']);
}
