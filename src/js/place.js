// The reader's place in the open document as a block and an offset into it,
// taken and gone back to. Everything that keeps or restores a place (reopening,
// back and forward, following a file) goes through these few functions, so the
// way the place is read from the folding engine is decided here alone.
import { $ } from './state.js';
import { revealThrough, revealTo } from './reveal.js';
import { readingPlace, restorePlace } from './reading-place.js';
import { jumpTo } from './pipeline.js';
import { anchorIndex, decoded } from './anchors.js';
import { sourceText } from './formula-source.js';
import { docBlocks, docElementById, docQueryAll } from './doc-blocks.js';

export function blockAt(index) {
  const list = docBlocks();
  return list.length ? list[Math.max(0, Math.min(index, list.length - 1))] : null;
}

// { index, offset, zoom }: the block at the top of the view (below the
// header), how many pixels of it are above that line, and the type size they
// were measured at (reading-place.js). The top of the document is
// { index: 0, offset: 0 }.
export function placeNow() {
  const place = readingPlace();
  return place ? { index: place.blockIndex, offset: Math.round(place.offset) || 0, zoom: place.zoom } : { index: 0, offset: 0 };
}

export function goToPlace(place) {
  if (!place || !(place.index > 0 || place.offset !== 0) || !blockAt(place.index)) { jumpTo(0); return; }
  restorePlace({ blockIndex: place.index, offset: place.offset || 0, zoom: place.zoom });
}

// Whether the view shows the end of the document (a document shorter than
// the window always does).
export function atDocEnd() {
  const root = document.documentElement;
  return window.scrollY + window.innerHeight >= root.scrollHeight - 4;
}

export function goToEnd() {
  const root = document.documentElement;
  revealTo(root.scrollHeight);
  // What was shown near the end may have grown the page past its estimate.
  jumpTo(root.scrollHeight);
  jumpTo(root.scrollHeight);
}

// Puts el at the top of the view, below the header, at once.
export function landOn(el) {
  revealThrough(el);
  const root = document.documentElement;
  const before = root.style.scrollBehavior;
  root.style.scrollBehavior = 'auto';
  el.scrollIntoView({ block: 'start', behavior: 'instant' });
  root.style.scrollBehavior = before;
}

// The element of the document a fragment (after "#", as written) names: one
// with that id, else the heading whose anchor it is; null when none. Ids of
// the page around the document are no target: a heading may well read "Doc".
export function fragmentTarget(fragment) {
  const doc = $('#doc');
  if (!doc || !fragment) return null;
  const own = docElementById(decoded(fragment), doc);
  if (own) return own;
  const headings = docQueryAll('h1, h2, h3, h4, h5, h6', doc);
  const i = anchorIndex(fragment, headings.map(sourceText));
  return i >= 0 ? headings[i] : null;
}
