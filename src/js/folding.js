// A very long document does not stay laid out whole: blocks more than a few
// screens from the view are put away again (folded) behind a gap of their
// measured height, once the background has shown them and whenever the reader
// has moved on. Memory and the cost of every frame then follow the window,
// not the document.
import { nextTask, readerIdle } from './tasks.js';
import { setMeasured } from './block-heights.js';
import { keepPlace } from './view-hold.js';
import { scrollHeld, scrollRested } from './scroll-rest.js';
import { foldsAt } from './doc-weight.js';

export function foldsWhenLong(runs) {
  return foldsAt(runs.length) || runs.heavy;
}

// Blocks further from the view than this many screens are folded.
const FOLD_BEYOND_SCREENS = 3;

// The blocks the reader is working with, as a test of block indices: the one
// holding the focus (folded, it would be dropped, and the next Tab start over
// from the top) and those holding the two ends of the selection, collapsed or
// not: the engine moves an end whose block is not laid out to the nearest
// place that is, so a Shift+click far below a click would select from the
// first block laid out instead. What lies between the ends may fold: a copy
// reads it from the document itself (doc-copy.js).
function readerHolds(runs) {
  const kept = new Set();
  const keep = (node) => {
    const i = runs.indexOf(node);
    if (i !== undefined) kept.add(i);
  };
  const sel = window.getSelection();
  if (sel && sel.rangeCount) { keep(sel.anchorNode); keep(sel.focusNode); }
  keep(document.activeElement);
  return (i) => kept.has(i);
}

// From the top of block i, laid out at `rect`, to the top of what follows it.
function pitchOf(runs, i, rect) {
  const next = i + 1 < runs.length ? runs.boxAt(i + 1) : null;
  return next ? next.getBoundingClientRect().top - rect.top : rect.height;
}

// Folds the shown blocks far from the view, measured as they stand.
export function foldFar(runs) {
  if (!runs.folds || scrollHeld() || !runs.root.isConnected) return;
  const view = window.innerHeight;
  const above = -FOLD_BEYOND_SCREENS * view;
  const below = (1 + FOLD_BEYOND_SCREENS) * view;
  const holds = readerHolds(runs);
  const far = [];
  const rects = [];
  for (let i = 0; i < runs.length; i++) {
    if (!runs.shown[i] || holds(i)) continue;
    const r = runs.queue[i].getBoundingClientRect();
    if (r.bottom < above || r.top > below) { far.push(i); rects.push(r); }
  }
  if (!far.length) return;
  // Every height is read before any block is folded: one layout for all.
  const pitches = far.map((i, k) => pitchOf(runs, i, rects[k]));
  far.forEach((i, k) => setMeasured(i, pitches[k]));
  runs.hideBlocks(far);
}

// A selection over many blocks (Ctrl+A, a long drag) is left to stand while
// it does: folding blocks under it had the engine work the selection out again
// over the whole document (7 s after Ctrl+A at 10 MB). Letting it go
// schedules a fold.
const WIDE_SELECTION = 64; // blocks between its ends

function selectingWide(runs) {
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount || sel.isCollapsed || !sel.getRangeAt(0).intersectsNode(runs.root)) return false;
  const from = runs.indexOf(sel.anchorNode);
  const to = runs.indexOf(sel.focusNode);
  return from === undefined || to === undefined || Math.abs(to - from) > WIDE_SELECTION;
}

// Once the background is done (or when it has nothing to do), a fold follows
// whatever showed blocks (a scroll, a jump, a copy), when the reader has paused.
export function scheduleFold(runs) {
  if (!runs || !runs.folds || runs.foldQueued || !runs.backgroundDone()) return;
  runs.foldQueued = true;
  (async () => {
    await nextTask();
    await readerIdle();
    await scrollRested();
    runs.foldQueued = false;
    if (runs.live() && runs.backgroundDone() && !selectingWide(runs)) keepPlace(runs, () => foldFar(runs));
  })();
}

// The measured heights hold for one width, type size and wrap setting.
export function layoutKeyOf(runs) {
  return `${runs.root.clientWidth} ${getComputedStyle(runs.root).fontSize} ${document.body.classList.contains('wrap-code')}`;
}
