// Laying out a large document costs about a second per megabyte in the webview,
// and every layout forced while it is being built would pay it again. So the
// top-level blocks of #doc stay undisplayed while the render builds them, the
// ones at the reading position are shown when it finishes, and the rest follow
// a slice at a time. Each run of blocks not shown yet is stood in for by a gap
// as tall as those blocks are expected to be, so the scroll bar spans the whole
// document from the start, and a jump far ahead (a find hit, a contents entry,
// the end of the document) shows only the blocks around where it lands. When
// blocks above the reader are shown, the page scrolls by what they added, so
// the text in view stays where it is.
//
// A very long document does not stay laid out whole: once the background has
// shown a block, and whenever the reader has moved on, blocks more than a few
// screens from the view are put away again (folded) behind a gap of their
// measured height. Memory and the cost of every frame then follow the
// window, not the document, and the scroll bar stays exact.
import { $, state } from './state.js';
import { nextTask, afterNextPaint, SLICE_MS, readerIdle } from './tasks.js';
import { topBlockOf } from './aside.js';
import { estimateAll, calibrate, setMeasured, heightOf, expected } from './block-heights.js';

const BUILDING = 'building'; // on #doc: every top-level block undisplayed
const PARTIAL = 'partial';   // on #doc: only the blocks marked SHOWN are displayed
const SHOWN = 'shown';       // on a top-level block of a partly shown #doc
const GAP = 'gap';           // a stand-in for a run of blocks not shown yet

let queue = [];              // top-level blocks in document order
let indexOfBlock = new Map(); // block → its index in queue
let shown = new Uint8Array(0);
let seen = new Uint8Array(0); // shown, and so measured, at the current layout
let hidden = 0;              // how many blocks are not shown
let frontier = 0;            // no block before it is unseen
let folds = false;           // whether far blocks are put away again
let pumping = 0;             // the job whose background showing is under way
let layoutKey = '';          // what the measured heights depend on
const gaps = new Map();      // first index of a hidden run → its gap
let perSlice = 64;
let job = 0;
let rootEl = null;

function doc() {
  return $('#doc');
}

// Called right before #doc receives a new document: stops showing the old one.
export function beginBuild(root = doc()) {
  job += 1;
  forget();
  root.classList.remove(PARTIAL);
  root.classList.add(BUILDING);
  // The contents list of a long document is thousands of entries more to
  // restyle whenever a diagram adds its style sheet.
  $('#toc')?.classList.add(BUILDING);
}

function forget() {
  for (const gap of gaps.values()) gap.remove();
  gaps.clear();
  queue = [];
  indexOfBlock = new Map();
  shown = new Uint8Array(0);
  seen = new Uint8Array(0);
  hidden = 0;
  frontier = 0;
  folds = false;
  kept = null;
  layoutWatch?.disconnect();
}

export function isBuilding(root = doc()) {
  return Boolean(root && root.classList.contains(BUILDING));
}

// ---------------------------------------------------------------- runs and gaps

function runStart(i) {
  while (i > 0 && !shown[i - 1]) i--;
  return i;
}

function runEnd(i) {
  while (i < queue.length && !shown[i]) i++;
  return i;
}

function placeGaps(from, to) {
  for (let i = from; i < to;) {
    if (shown[i]) { i++; continue; }
    const end = Math.min(runEnd(i), to);
    gaps.get(i)?.remove();
    const gap = document.createElement('div');
    gap.className = GAP;
    gap.setAttribute('aria-hidden', 'true');
    gap.style.height = `${Math.round(expected(i, end))}px`;
    queue[i].before(gap);
    gaps.set(i, gap);
    i = end;
  }
}

// Work a block of a long document may leave until it is first shown (its
// formulas, its code blocks), done right before it is, so that what gets
// measured is final. fn(block) may put a new element in the block's place
// and return it.
const preparers = [];

export function prepareBeforeShowing(fn) {
  preparers.push(fn);
}

function prepare(i) {
  for (const fn of preparers) {
    const replacement = fn(queue[i]);
    if (!replacement || replacement === queue[i]) continue;
    indexOfBlock.delete(queue[i]);
    queue[i] = replacement;
    indexOfBlock.set(replacement, i);
  }
}

// Prepares every block not shown yet, for whatever reads or shows the whole
// document at once (find, print).
export function prepareAll() {
  for (let i = 0; i < queue.length; i++) if (!shown[i]) prepare(i);
}

// Documents up to this many top-level blocks are shown whole. Past it, laying
// out and typesetting what lies below the first screens costs more than the
// first screen itself (a README of a few dozen KB took a tenth of a second),
// so those wait for the background.
const SHOWN_WHOLE_UP_TO = 40;

// Whether a document of this many top-level blocks is shown a part at a time.
export function showsInParts(blockCount) {
  return blockCount > SHOWN_WHOLE_UP_TO;
}

// Documents of more top-level blocks than this fold their far blocks: below
// it, laid out whole, they cost little more than the window's worth.
const FOLDS_PAST = 1000;

// Shows blocks [from, to), splitting the gaps they stood in.
function showRange(from, to) {
  from = Math.max(0, from);
  to = Math.min(queue.length, to);
  if (from >= to) return;
  const first = shown[from] ? from : runStart(from);
  const last = shown[to - 1] ? to : runEnd(to - 1);
  for (let i = first; i < last; i++) {
    const gap = gaps.get(i);
    if (gap) { gap.remove(); gaps.delete(i); }
  }
  for (let i = from; i < to; i++) {
    if (shown[i]) continue;
    prepare(i);
    shown[i] = 1;
    seen[i] = 1;
    queue[i].classList.add(SHOWN);
    hidden--;
  }
  advanceFrontier();
  scheduleFold();
  if (hidden === 0) {
    if (!folds) allShown();
    return;
  }
  placeGaps(first, last);
}

// ---------------------------------------------------------------- folding

// Blocks further from the view than this many screens are folded.
const FOLD_BEYOND_SCREENS = 3;

// The blocks the reader is working with, as a test of block indices: the one
// holding the focus (folded, it would be dropped, and the next Tab start over
// from the top) and those holding the two ends of the selection, collapsed or
// not: the engine moves an end whose block is not laid out to the nearest
// place that is, so a Shift+click far below a click would select from the
// first block laid out instead. What lies between the ends may fold: a copy
// reads it from the document itself (doc-copy.js).
function readerHolds() {
  const kept = new Set();
  const keep = (node) => {
    const i = node ? indexOfBlock.get(topBlockOf(node, rootEl)) : undefined;
    if (i !== undefined) kept.add(i);
  };
  const sel = window.getSelection();
  if (sel && sel.rangeCount) { keep(sel.anchorNode); keep(sel.focusNode); }
  keep(document.activeElement);
  return (i) => kept.has(i);
}

// From the top of block i, laid out at `rect`, to the top of what follows it.
function pitchOf(i, rect) {
  const next = i + 1 < queue.length ? boxAt(i + 1) : null;
  return next ? next.getBoundingClientRect().top - rect.top : rect.height;
}

// Hides the shown blocks `list` (in order) behind gaps of their run.
function hideBlocks(list) {
  for (const i of list) {
    shown[i] = 0;
    queue[i].classList.remove(SHOWN);
    hidden++;
  }
  // A run now merges with the gaps right after its folded blocks.
  for (const i of list) {
    const gap = gaps.get(i + 1);
    if (gap) { gap.remove(); gaps.delete(i + 1); }
  }
  for (let k = 0; k < list.length;) {
    const first = runStart(list[k]);
    const last = runEnd(list[k]);
    gaps.get(first)?.remove();
    gaps.delete(first);
    placeGaps(first, last);
    while (k < list.length && list[k] < last) k++;
  }
}

// Folds the shown blocks far from the view, measured as they stand.
function foldFar() {
  if (!folds || held || !rootEl || !rootEl.isConnected) return;
  const view = window.innerHeight;
  const above = -FOLD_BEYOND_SCREENS * view;
  const below = (1 + FOLD_BEYOND_SCREENS) * view;
  const holds = readerHolds();
  const far = [];
  const rects = [];
  for (let i = 0; i < queue.length; i++) {
    if (!shown[i] || holds(i)) continue;
    const r = queue[i].getBoundingClientRect();
    if (r.bottom < above || r.top > below) { far.push(i); rects.push(r); }
  }
  if (!far.length) return;
  // Every height is read before any block is folded: one layout for all.
  const pitches = far.map((i, k) => pitchOf(i, rects[k]));
  far.forEach((i, k) => setMeasured(i, pitches[k]));
  hideBlocks(far);
}

// Once the background is done, a fold follows whatever showed blocks (a
// scroll, a jump, a copy), when the reader has paused.
let foldQueued = false;
function scheduleFold() {
  if (!folds || foldQueued || frontier < queue.length) return;
  foldQueued = true;
  const id = job;
  (async () => {
    await nextTask();
    await readerIdle();
    if (held) await held.done;
    foldQueued = false;
    if (id === job && frontier >= queue.length) keepPlace(foldFar);
  })();
}

// The measured heights hold for one width, type size and wrap setting; when
// one changes, the background measures the folded blocks again. Until then
// their old heights are the best guess.
function currentLayoutKey() {
  return `${rootEl.clientWidth} ${getComputedStyle(rootEl).fontSize} ${document.body.classList.contains('wrap-code')}`;
}

// Every change of the document's size is answered before it is painted: the
// view goes back on the reader's place, and a new width, type size or
// wrapping has the folded blocks measured again.
const layoutWatch = typeof ResizeObserver === 'function' ? new ResizeObserver(() => {
  holdPlaceAfterLayout();
  if (!folds || !rootEl) return;
  const key = currentLayoutKey();
  if (key === layoutKey) return;
  layoutKey = key;
  for (let i = 0; i < queue.length; i++) if (!shown[i]) seen[i] = 0;
  frontier = 0;
  advanceFrontier();
  if (!pumping && frontier < queue.length) pump(job);
}) : null;

function nextSeen(i) {
  while (i < queue.length && !seen[i]) i++;
  return i;
}

function advanceFrontier() {
  while (frontier < queue.length && seen[frontier]) frontier++;
}

// Once everything is shown the marks go; no rule matches them without
// PARTIAL, so taking them off restyles nothing.
function allShown() {
  const root = queue[0].parentElement;
  if (root) root.classList.remove(PARTIAL);
  for (const block of queue) block.classList.remove(SHOWN);
  for (const gap of gaps.values()) gap.remove();
  gaps.clear();
}

// ---------------------------------------------------------------- positions

// What stands at index i on screen: the block, or the gap of its run.
function boxAt(i) {
  return shown[i] ? queue[i] : gaps.get(runStart(i));
}

// The first of count boxes in page order whose bottom reaches below viewport
// offset y, by bisection; `none` when no box does.
function firstReachingBelow(y, count, boxOf, none) {
  let lo = 0;
  let hi = count - 1;
  let found = none;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const box = boxOf(mid);
    if (box && box.getBoundingClientRect().bottom > y) { found = mid; hi = mid - 1; } else lo = mid + 1;
  }
  return found;
}

function indexAtViewY(y) {
  return firstReachingBelow(y, queue.length, boxAt, queue.length - 1);
}

// The block at viewport offset y; inside a gap, the block expected there.
function blockAtViewY(y) {
  const i = indexAtViewY(y);
  if (shown[i]) return i;
  const start = runStart(i);
  const end = runEnd(i);
  const gap = gaps.get(start);
  if (!gap) return start;
  let offset = y - gap.getBoundingClientRect().top;
  for (let k = start; k < end; k++) {
    offset -= heightOf(k);
    if (offset < 0) return k;
  }
  return end - 1;
}

// The top of block i in the view; where it is expected to be when it is not
// shown.
function expectedTop(i) {
  if (shown[i]) return queue[i].getBoundingClientRect().top;
  const start = runStart(i);
  return gaps.get(start).getBoundingClientRect().top + expected(start, i);
}

// The top of el in the view; for an element in a block not shown yet, where
// that block is expected to be. Null when el is not laid out for another reason.
export function topInView(el) {
  const rects = el.getClientRects();
  if (rects.length) return rects[0].top;
  if (!hidden || !rootEl) return null;
  const i = indexOfBlock.get(topBlockOf(el, rootEl)) ?? -1;
  if (i < 0 || shown[i]) return null;
  const start = runStart(i);
  const gap = gaps.get(start);
  return gap ? gap.getBoundingClientRect().top + expected(start, i) : null;
}

// Runs change with the view held on the reader's place. While the view is
// moving (a PageDown or Home glides), putting it back on the place would stop
// the glide where it is: it is only moved by what the change moved the
// place's block by, which a glide carries on from.
function keepPlace(change) {
  const place = takePlace();
  if (place?.atEnd) { change(); stayAtEnd(); return; }
  const before = place && inMotion() ? expectedTop(place.blockIndex) : null;
  change();
  if (!place) return;
  if (before === null) { restorePlace(place); return; }
  const moved = expectedTop(place.blockIndex) - before;
  if (Math.abs(moved) >= 0.5) window.scrollBy({ left: 0, top: moved, behavior: 'instant' });
  kept = measurePlace();
}

// Makes a change to the document on screen (a diagram drawn in place) with
// the text in view kept where it is.
export function holdViewWhile(change) {
  if (queue.length) keepPlace(change);
  else change();
}

// Shows blocks from index i on until they reach `px` below the top of block i.
function fillFrom(i, px) {
  let step = 8;
  let end = i;
  while (end < queue.length) {
    showRange(end, end + step);
    end = Math.min(end + step, queue.length);
    step = Math.min(step * 2, 512);
    if (queue[end - 1].getBoundingClientRect().bottom - queue[i].getBoundingClientRect().top >= px) break;
  }
}

// Shows the hidden blocks right before index end, last first, until they
// reach `px` above the bottom of block end - 1.
function fillBack(end, px) {
  let step = 8;
  let from = end;
  while (from > 0 && !shown[from - 1]) {
    const next = Math.max(runStart(from - 1), from - step);
    showRange(next, from);
    from = next;
    step = Math.min(step * 2, 512);
    if (queue[end - 1].getBoundingClientRect().bottom - queue[from].getBoundingClientRect().top >= px) break;
  }
}

// The first gap reaching between view offsets top and bottom, with its first
// index and place; null when none does.
function gapWithin(top, bottom) {
  for (const [start, gap] of gaps) {
    const r = gap.getBoundingClientRect();
    if (r.bottom > top && r.top < bottom) return { start, r };
  }
  return null;
}

// Shows what stands in the view and a screen either side of it, in place of
// the gaps there. A gap above the view is shown from its end, with the view
// held steady; one in the view is replaced where the reader is.
function fillView() {
  const view = window.innerHeight;
  for (let round = 0; hidden && round < 8; round++) {
    const near = gapWithin(-view, 2 * view);
    if (!near) return;
    const { start, r } = near;
    if (r.bottom <= 0) keepPlace(() => fillBack(runEnd(start), view));
    else if (r.top >= 0) fillFrom(start, 2 * view - r.top);
    else keepPlace(() => fillFrom(Math.max(start, blockAtViewY(0) - 1), 3 * view));
  }
}

// ---------------------------------------------------------------- a scroll under way

// A scroll to a target (a find hit, a contents entry) aims at where the target
// is when it starts, and may glide for a while. Showing blocks meanwhile would
// move the target away under it, so nothing is shown until the view has come
// to rest; then the gaps around it are filled as usual.
let held = null;

function holdUntilScrollRests() {
  if (held) { held.since = performance.now(); return; }
  let lastY = NaN;
  let still = 0;
  const since = performance.now();
  held = { since, done: null };
  held.done = new Promise((resolve) => {
    const check = () => {
      still = window.scrollY === lastY ? still + 1 : 0;
      lastY = window.scrollY;
      const now = performance.now();
      if ((still >= 5 && now - held.since > 120) || now - since > 3000) {
        held = null;
        resolve();
        fillView();
        return;
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}

// ---------------------------------------------------------------- background

async function pump(id) {
  pumping = id;
  try {
    await showInBackground(id);
  } finally {
    if (pumping === id) pumping = 0;
  }
}

async function showInBackground(id) {
  // What is shown at once goes on screen first; the first slice would hold
  // that frame back by its own length.
  await afterNextPaint();
  while (id === job && frontier < queue.length) {
    await nextTask();
    // What comes into view is shown on scroll (fillView): the rest can wait.
    await readerIdle();
    if (held) await held.done;
    if (id !== job || frontier >= queue.length) return;
    const started = performance.now();
    fillView();
    const from = frontier;
    keepPlace(() => {
      showRange(from, Math.min(nextSeen(from), from + perSlice));
      foldFar();
    });
    const took = Math.max(1, performance.now() - started);
    // Grows slowly: a run of cheap blocks must not make the next slice huge.
    // A slice also pays a style and layout pass over every block already
    // shown, yet longer slices showed a long document no sooner (the frames
    // between them set the pace) while a key pressed during one waited longer.
    perSlice = Math.max(32, Math.min(2 * perSlice, 1024, Math.round((perSlice * SLICE_MS) / took)));
  }
}

let scrollQueued = false;
// A scroll shows at once what lands in the view. When the view is covered
// already, the screens around it wait until the scrolled frame is drawn: laid
// out in that frame, they held back a PageDown's first picture.
function onScroll() {
  notePlace();
  if (!hidden || scrollQueued || held) return;
  scrollQueued = true;
  const fill = () => { scrollQueued = false; fillView(); scheduleFold(); };
  requestAnimationFrame(() => {
    if (gapWithin(0, window.innerHeight)) fill();
    else setTimeout(fill, 0);
  });
}

// ---------------------------------------------------------------- the reading place

// The reader's place is the block at the reading line (the top of the view
// below the header) and how far that line is into it, at the type size of
// the moment. It is what every change of the page's layout keeps: a show or
// a fold, a resize, a zoom (the offset scaled with the type), the wrap
// switch, a language, a re-render. A height on its own would not do: above a
// far place, blocks stand in gaps of expected height.
function readingLine() {
  return parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0;
}

// The place last taken or restored, with the scroll position it belongs to:
// while the page has not scrolled since, it is the place, even after the
// layout moved under it (scroll positions are whole pixels, block tops not,
// so measuring afresh after every change would let the rounding add up).
let kept = null;

function measurePlace() {
  if (!rootEl || !queue.length || !rootEl.isConnected || isBuilding(rootEl) || window.scrollY <= 0) return null;
  const line = readingLine();
  const i = blockAtViewY(line);
  const html = document.documentElement;
  const below = html.scrollHeight - html.clientHeight - window.scrollY;
  // Just after End the page may have grown under the jump already.
  const atEnd = below <= 2 || (performance.now() - endPressedAt < END_MS && below < html.clientHeight);
  return { blockIndex: i, offset: line - expectedTop(i), zoom: state.zoom, y: window.scrollY, root: rootEl, atEnd };
}

function takePlace() {
  if (!(kept && kept.root === rootEl && kept.y === window.scrollY)) kept = measurePlace();
  return kept;
}

// Where the reader is: { blockIndex, offset, zoom }, the block at the reading
// line (its index among the document's top-level blocks), how many pixels the
// line is below that block's top, and the type size they were measured at;
// null at the very top of the document.
export function readingPlace() {
  const place = takePlace();
  return place && { blockIndex: place.blockIndex, offset: place.offset, zoom: place.zoom };
}

// Where the blocks shown around a place begin. Near the top of the document,
// everything above it is shown with it: few blocks, and the place is then as
// exact as it was taken; further down, blocks above stay in gaps.
const SHOWN_ABOVE_AT_ONCE = 600;

function firstShownFor(at) {
  return at <= SHOWN_ABOVE_AT_ONCE ? 0 : at - 2;
}

function scrollToPlace(at, offset) {
  const html = document.documentElement;
  const before = html.style.scrollBehavior;
  html.style.scrollBehavior = 'auto';
  const y = queue[at].getBoundingClientRect().top + window.scrollY - readingLine() + offset;
  if (Math.abs(y - window.scrollY) >= 0.5) window.scrollTo(0, y);
  html.style.scrollBehavior = before;
}

// A reader at the end of the document stays there while the blocks near it
// are shown and measured: their heights were only expected.
function stayAtEnd() {
  const html = document.documentElement;
  const before = html.style.scrollBehavior;
  html.style.scrollBehavior = 'auto';
  window.scrollTo(0, html.scrollHeight);
  html.style.scrollBehavior = before;
  kept = measurePlace();
}

// Puts the view back on a place from readingPlace (of this document, or of an
// earlier version of it), showing the blocks there first.
export function restorePlace(place) {
  if (!place || !queue.length || !rootEl) return;
  const at = Math.max(0, Math.min(place.blockIndex, queue.length - 1));
  if (!shown[at]) {
    showRange(firstShownFor(at), at);
    fillFrom(at, 3 * window.innerHeight);
  }
  const offset = place.offset * (place.zoom ? state.zoom / place.zoom : 1);
  scrollToPlace(at, offset);
  kept = { blockIndex: at, offset, zoom: state.zoom, y: window.scrollY, root: rootEl };
}

// A change of layout not made through keepPlace (a resize, the type size,
// wrapping, a language, an image or a diagram) is answered before it is
// painted: the view goes back on the place. A reader's scroll moves the place.
function holdPlaceAfterLayout() {
  if (held || !rootEl) return;
  if (kept && kept.atEnd && kept.root === rootEl && kept.y === window.scrollY) { stayAtEnd(); return; }
  if (inMotion()) { kept = measurePlace(); return; }
  if (kept && kept.root === rootEl && kept.y === window.scrollY) restorePlace(kept);
  else kept = measurePlace();
}

// When the view last moved other than by the page holding it.
let movedAt = -Infinity;
const MOTION_MS = 150;

function inMotion() {
  return performance.now() - movedAt < MOTION_MS;
}

// A key or the wheel starts a glide a frame before its first scroll event.
const SCROLL_KEYS = new Set(['PageUp', 'PageDown', 'Home', 'End', 'ArrowUp', 'ArrowDown', ' ']);

// When End was pressed last: the reader asked for the end, wherever the
// blocks shown there then put it.
let endPressedAt = -Infinity;
const END_MS = 1000;

function noteGlideStart(e) {
  if (e.type === 'wheel' || SCROLL_KEYS.has(e.key)) movedAt = performance.now();
  endPressedAt = e.key === 'End' && !e.shiftKey ? performance.now() : -Infinity;
}

function notePlace() {
  if (kept && kept.root === rootEl && kept.y === window.scrollY) return;
  movedAt = performance.now();
  if (!held) kept = measurePlace();
}

// Ends the build: the blocks at `place` (from readingPlace, or the top) and a
// screenful or two around it are shown at once, the rest in the background;
// the view is put back on that place.
export function finishBuild(place = null, root = doc()) {
  const id = ++job;
  forget();
  rootEl = root;
  queue = Array.from(root.children);
  indexOfBlock = new Map(queue.map((block, i) => [block, i]));
  shown = new Uint8Array(queue.length);
  seen = new Uint8Array(queue.length);
  hidden = queue.length;
  root.classList.remove(BUILDING);
  $('#toc')?.classList.remove(BUILDING);
  if (!queue.length) return;
  layoutWatch?.observe(root);
  if (!showsInParts(queue.length)) {
    // A short document is shown whole: it lays out in a moment.
    shown.fill(1);
    seen.fill(1);
    hidden = 0;
    frontier = queue.length;
    if (place) restorePlace(place);
    return;
  }
  root.classList.add(PARTIAL);
  estimateAll(queue, root);
  folds = queue.length > FOLDS_PAST;
  const at = place ? Math.max(0, Math.min(place.blockIndex, queue.length - 1)) : 0;
  const start = firstShownFor(at);
  showRange(start, at);
  fillFrom(at, 3 * window.innerHeight);
  if (hidden) {
    let end = start;
    while (shown[end]) end++;
    calibrate(queue, start, end);
    placeGaps(0, queue.length);
  }
  if (place) restorePlace(place);
  if (folds) layoutKey = currentLayoutKey();
  if (hidden) pump(id);
}

// Shows el's top-level block and a screenful around it, so that el can be
// scrolled to anywhere in the view.
export function revealThrough(el, root = doc()) {
  if (!hidden || !el || root !== rootEl) return;
  const top = topBlockOf(el, root);
  if (!top) return;
  const at = indexOfBlock.get(top) ?? -1;
  if (at < 0) return;
  const view = window.innerHeight;
  showRange(Math.max(0, at - 8), at);
  fillFrom(at, 2 * view);
  if (hidden) holdUntilScrollRests();
}

// Makes sure what stands at page offset y and a screen below it is shown.
export function revealTo(y, root = doc()) {
  if (!hidden || root !== rootEl) return;
  const k = blockAtViewY(y - window.scrollY);
  fillFrom(Math.max(0, k - 1), 3 * window.innerHeight);
}

export function revealAll() {
  if (hidden) keepPlace(() => showRange(0, queue.length));
}

// Whether every block of the last render has been shown: laid out and, in a
// document that folds, measured and put away again where far from the view.
export function allRevealed() {
  return frontier >= queue.length && !pumping;
}

// How far the background showing has come, for the benchmarks.
export function revealProgress() {
  return { shown: queue.length - hidden, seen: frontier, total: queue.length, perSlice, gaps: gaps.size };
}

export function initReveal() {
  // The engine's own scroll anchoring would move the view a second time for
  // what the page holds itself (see the reading place), and at its own
  // moment: off on the scroller and on everything it could anchor on.
  for (const el of [document.documentElement, document.body, doc()]) if (el) el.style.overflowAnchor = 'none';
  window.addEventListener('scroll', onScroll, { passive: true });
  for (const type of ['keydown', 'wheel']) window.addEventListener(type, noteGlideStart, { capture: true, passive: true });
  // A selection let go of, or the focus moved on, may free blocks to fold.
  document.addEventListener('selectionchange', scheduleFold);
  document.addEventListener('focusout', scheduleFold);
  // Print lays out every block, shown or not.
  window.addEventListener('beforeprint', prepareAll);
}
