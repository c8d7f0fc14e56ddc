// Laying out a large document costs about a second per megabyte in the webview,
// and every layout forced while it is being built would pay it again. So the
// top-level blocks of #doc stay undisplayed while the render builds them, the
// ones around the reading position are shown when it finishes, and the rest
// follow a slice at a time. Anything that must reach a block not yet shown
// (a find hit, a contents entry, a restored scroll position, a copy) shows the
// blocks up to it first.
import { $ } from './state.js';
import { nextTask, SLICE_MS } from './tasks.js';

const BUILDING = 'building'; // on #doc: every top-level block undisplayed
const PARTIAL = 'partial';   // on #doc: only the blocks marked SHOWN are displayed
const SHOWN = 'shown';       // on a top-level block of a partly shown #doc
const LIVE = 'live';         // on a top-level block: shown while building (a diagram being drawn)

let queue = [];   // top-level blocks in document order
let next = 0;     // queue[next…] are not shown yet
let perSlice = 64;
// Each slice also pays a fixed style and layout pass over every block already
// shown, so slices are longer than elsewhere: fewer passes, still responsive.
const REVEAL_SLICE_MS = 2 * SLICE_MS;
let job = 0;

function doc() {
  return $('#doc');
}

// Called right before #doc receives a new document: stops showing the old one.
export function beginBuild(root = doc()) {
  job += 1;
  queue = [];
  next = 0;
  root.classList.remove(PARTIAL);
  root.classList.add(BUILDING);
  // The contents list of a long document is thousands of entries more to
  // restyle whenever a diagram adds its style sheet.
  $('#toc')?.classList.add(BUILDING);
}

export function isBuilding(root = doc()) {
  return Boolean(root && root.classList.contains(BUILDING));
}

// The top-level block of #doc that holds el, or null.
function topBlockOf(el, root) {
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
export function setAside(els, root = doc()) {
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
  let shown = null;
  const own = () => root.firstChild === shown && root.childNodes.length <= 1;
  return {
    show(el) {
      if (!own()) return false;
      if (shown) shown.remove();
      shown = null;
      for (const top of places.keys()) if (top.contains(el)) shown = top;
      if (!shown) return false;
      shown.classList.add(LIVE);
      root.appendChild(shown);
      return true;
    },
    restore() {
      if (!own()) return false;
      if (shown) shown.remove();
      for (const [top, place] of places) {
        top.classList.remove(LIVE);
        place.replaceWith(top);
      }
      root.appendChild(rest);
      return true;
    },
  };
}

function revealCount(count) {
  const end = Math.min(queue.length, next + count);
  if (next >= end) return;
  for (; next < end; next++) queue[next].classList.add(SHOWN);
  if (next >= queue.length) allShown();
}

// Once everything is shown the marks go; no rule matches them without
// PARTIAL, so taking them off restyles nothing.
function allShown() {
  const root = queue[0].parentElement;
  if (root) root.classList.remove(PARTIAL);
  for (const block of queue) block.classList.remove(SHOWN);
}

function bottomOfShown(root) {
  return root.getBoundingClientRect().bottom + window.scrollY;
}

// Shows blocks until the shown part reaches page offset y (or all are shown).
function revealToY(y, root) {
  let step = 16;
  while (next < queue.length && bottomOfShown(root) < y) {
    revealCount(step);
    step = Math.min(step * 2, 1024);
  }
}

async function pump(id, root) {
  while (id === job && next < queue.length) {
    await nextTask();
    if (id !== job) return;
    const started = performance.now();
    revealCount(perSlice);
    void root.offsetHeight; // lay the slice out now, inside this task's budget
    const took = Math.max(1, performance.now() - started);
    // Grows slowly: a run of cheap blocks must not make the next slice huge.
    perSlice = Math.max(32, Math.min(2 * perSlice, 1024, Math.round((perSlice * REVEAL_SLICE_MS) / took)));
  }
}

// Ends the build: the blocks down to page offset `y` plus a screenful are
// shown at once, the rest in the background. The caller scrolls afterwards.
export function finishBuild(y = 0, root = doc()) {
  const id = ++job;
  queue = Array.from(root.children);
  next = 0;
  if (queue.length) root.classList.add(PARTIAL);
  root.classList.remove(BUILDING);
  $('#toc')?.classList.remove(BUILDING);
  revealToY(y + 2 * window.innerHeight, root);
  pump(id, root);
}

// Shows every block up to and including el's top-level block, and a screenful
// after it, so that el can be scrolled to the top of the view.
export function revealThrough(el, root = doc()) {
  if (next >= queue.length || !el) return;
  const top = topBlockOf(el, root);
  if (!top || top.classList.contains(SHOWN)) return;
  const at = queue.indexOf(top, next);
  if (at < 0) return;
  revealCount(at + 1 - next);
  revealToY(top.getBoundingClientRect().bottom + window.scrollY + window.innerHeight, root);
}

// Makes sure the document is laid out down to page offset y.
export function revealTo(y, root = doc()) {
  if (next < queue.length) revealToY(y + window.innerHeight, root);
}

export function revealAll() {
  revealCount(queue.length);
}

// Whether every block of the last render is shown.
export function allRevealed() {
  return next >= queue.length;
}

// How far the background showing has come, for the benchmarks.
export function revealProgress() {
  return { shown: next, total: queue.length, perSlice };
}

export function initReveal() {
  // A selection copied while blocks are still hidden would leave them out.
  document.addEventListener('copy', revealAll, true);
}
