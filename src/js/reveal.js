// Laying out a large document costs about a second per megabyte in the webview,
// and every layout forced while it is being built would pay it again. So the
// top-level blocks of #doc stay undisplayed while the render builds them, the
// ones at the reading position are shown when it finishes, and the rest follow
// a slice at a time (block-pump.js). Each run of blocks not shown yet is stood
// in for by a gap as tall as those blocks are expected to be (block-runs.js),
// so the scroll bar spans the whole document from the start, and a jump far
// ahead (a find hit, a contents entry, the end of the document) shows only the
// blocks around where it lands. Every change holds the view on the reader's
// place (view-hold.js, reading-place.js); far blocks fold again (folding.js).
//
// This module is what the rest of the page calls; the blocks of a render live
// in its context (render-context.js) as `ctx.runs`.
import { $ } from './state.js';
import { renderOnScreen, putOnScreen } from './render-context.js';
import { BlockRuns, BUILDING, PARTIAL } from './block-runs.js';
import { estimateAll, calibrate, roughHeights } from './block-heights.js';
import { topOfElement, blockAtViewY } from './block-positions.js';
import { fillFrom, showAround, firstShownFor } from './block-fill.js';
import { keepPlace, holdPlaceAfterLayout } from './view-hold.js';
import { restoreIn, noteGlideStart } from './reading-place.js';
import { foldsWhenLong, scheduleFold, layoutKeyOf } from './folding.js';
import { fillView, onScroll } from './view-fill.js';
import { pump, sliceSize } from './block-pump.js';
import { holdUntilScrollRests } from './scroll-rest.js';
import { attachForPrint, storeAfterPrint } from './block-store.js';
import { afterNextPaint } from './tasks.js';
import { showsInParts, isHeavy, measuresAll, foldsAt } from './doc-weight.js';

export { prepareBeforeShowing } from './block-runs.js';
export { holdViewWhile } from './view-hold.js';
export { readingPlace, restorePlace } from './reading-place.js';

function doc() {
  return $('#doc');
}

// The blocks of the document on screen, when it is shown in parts.
function runsOnScreen(root = doc()) {
  const runs = renderOnScreen()?.runs;
  return runs && runs.root === root ? runs : null;
}

// Every change of the document's size is answered before it is painted: the
// view goes back on the reader's place, and a new width, type size or
// wrapping has the folded blocks measured again.
const layoutWatch = typeof ResizeObserver === 'function' ? new ResizeObserver(() => {
  const runs = runsOnScreen();
  if (!runs) return;
  holdPlaceAfterLayout(runs);
  if (!runs.folds) return;
  const key = layoutKeyOf(runs);
  if (key === runs.layoutKey) return;
  runs.layoutKey = key;
  runs.unsee();
  if (!runs.pumping && !runs.backgroundDone()) pump(runs);
}) : null;

// Called right before #doc receives the document of render ctx: stops showing the old one.
export function beginBuild(ctx, root = doc()) {
  layoutWatch?.disconnect();
  renderOnScreen()?.runs?.removeGaps();
  putOnScreen(ctx);
  root.classList.remove(PARTIAL);
  root.classList.add(BUILDING);
  // The contents list of a long document is thousands of entries more to
  // restyle whenever a diagram adds its style sheet.
  $('#toc')?.classList.add(BUILDING);
}

export function isBuilding(root = doc()) {
  return Boolean(root && root.classList.contains(BUILDING));
}

// Moves the children of `built` into root, node by node: a range's
// extractContents is quadratic in the webview.
function moveAll(built, root) {
  const blocks = document.createDocumentFragment();
  while (built.firstChild) blocks.appendChild(built.firstChild);
  root.replaceChildren(blocks);
}

// The runs of render ctx over its blocks, in `built` (the element it was built
// in) or already in root. Those of a document that folds, or a heavy one, stay
// on the shelf, `built` itself, taken out of the page: only those shown join root.
function runsOf(ctx, root, built) {
  let runs = null;
  const whenShown = () => scheduleFold(runs);
  const heavy = Boolean(built) && isHeavy(built, ctx.elements);
  if (heavy || (built && foldsAt(built.childElementCount))) {
    built.remove();
    root.replaceChildren();
    runs = new BlockRuns(root, ctx, { blocks: Array.from(built.children), shelf: built, whenShown });
    runs.heavy = heavy;
    if (heavy) runs.firstStep = 1;
  } else {
    if (built) moveAll(built, root);
    runs = new BlockRuns(root, ctx, { whenShown });
  }
  return runs;
}

// Guesses the heights of the blocks of render ctx, built in `built`, ahead of
// finishBuild: at 2 MB they took a quarter of the task that puts the
// document on screen.
export function guessHeights(ctx, built, root = doc()) {
  if (showsInParts(built.childElementCount)) ctx.heights = roughHeights(built.children, root);
}

// Ends the build of render ctx: its blocks (in `built`, or in root already)
// go into root; those at `place` (from readingPlace, or the top) and a
// screenful or two around it are shown at once, the rest in the background;
// the view is put back on that place.
export function finishBuild(ctx, place = null, root = doc(), built = null) {
  layoutWatch?.disconnect();
  const runs = runsOf(ctx, root, built);
  ctx.runs = runs;
  root.classList.remove(BUILDING);
  $('#toc')?.classList.remove(BUILDING);
  if (!runs.length) return;
  layoutWatch?.observe(root);
  if (!showsInParts(runs.length) && !runs.heavy) {
    // A short document is shown whole: it lays out in a moment.
    runs.showAll();
    if (place) restoreIn(runs, place);
    return;
  }
  root.classList.add(PARTIAL);
  estimateAll(runs.queue, root, ctx.heights);
  runs.folds = foldsWhenLong(runs);
  runs.measuresAll = !runs.heavy && measuresAll(runs.length);
  const at = place ? Math.max(0, Math.min(place.blockIndex, runs.length - 1)) : 0;
  // An open from the top shows its first screen alone before it is drawn:
  // the screens below cost their code's colouring and formulas too (at 20 KB
  // three fifths of the time to the first picture), and follow it at once.
  showAround(runs, at, place ? undefined : window.innerHeight);
  if (runs.hidden) {
    const start = firstShownFor(runs, at);
    let end = start;
    while (runs.shown[end]) end++;
    calibrate(runs.queue, start, end);
    runs.fitScrollRange();
    runs.placeGaps(0, runs.length);
  }
  if (place) restoreIn(runs, place);
  if (runs.folds) runs.layoutKey = layoutKeyOf(runs);
  if (runs.hidden && runs.measuresAll) pump(runs);
  else if (runs.hidden && !place) afterNextPaint().then(() => { if (runs.live()) fillView(runs); });
}

// Shows el's top-level block and a screenful around it, so that el can be
// scrolled to anywhere in the view.
export function revealThrough(el, root = doc()) {
  const runs = runsOnScreen(root);
  if (!runs || !runs.hidden || !el) return;
  const at = runs.indexOf(el) ?? -1;
  if (at < 0) return;
  runs.showRange(Math.max(0, at - runs.firstStep), at);
  fillFrom(runs, at, 2 * window.innerHeight);
  if (runs.hidden) holdUntilScrollRests(() => { if (runs.root.isConnected) fillView(runs); });
}

// Makes sure what stands at page offset y and `px` below it are shown.
export function revealTo(y, root = doc(), px = 3 * window.innerHeight) {
  const runs = runsOnScreen(root);
  if (!runs || !runs.hidden) return;
  const k = blockAtViewY(runs, y - window.scrollY);
  fillFrom(runs, Math.max(0, k - 1), px);
}

export function revealAll() {
  const runs = runsOnScreen();
  if (runs && runs.hidden) keepPlace(runs, () => runs.showRange(0, runs.length));
}

// Prepares every block not shown yet, for whatever reads or shows the whole
// document at once (find, print).
export function prepareAll() {
  runsOnScreen()?.prepareAll();
}

// Prepares the one top-level block el when it is not shown, for a reader of
// its text (find); answers what stands in its place then, or null when it is
// shown, and so prepared already (or not a block of the document on screen).
export function prepareBlock(el) {
  const runs = runsOnScreen();
  const i = runs?.indexOfBlock.get(el);
  if (i === undefined || runs.shown[i]) return null;
  runs.prepare(i);
  return runs.queue[i];
}

// The top of el in the view; for an element in a block not shown yet, where
// that block is expected to be. Null when el is not laid out for another reason.
export function topInView(el) {
  return topOfElement(runsOnScreen(), el);
}

// Whether the background showing of the last render is over: every block laid
// out once and, in a document that folds, measured and put away again where
// far from the view; a document too long for that pass has none.
export function allRevealed() {
  const runs = runsOnScreen();
  return !runs || (runs.backgroundDone() && !runs.pumping);
}

// How far the background showing has come, for the benchmarks.
export function revealProgress() {
  const runs = runsOnScreen();
  if (!runs) return { shown: 0, seen: 0, total: 0, perSlice: sliceSize(), gaps: 0, gapScale: 1 };
  const { length, hidden, frontier, gaps, gapScale } = runs;
  return { shown: length - hidden, seen: frontier, total: length, perSlice: sliceSize(), gaps: gaps.size, gapScale };
}

export function initReveal() {
  // The engine's own scroll anchoring would move the view a second time for
  // what the page holds itself (see the reading place), and at its own
  // moment: off on the scroller and on everything it could anchor on.
  for (const el of [document.documentElement, document.body, doc()]) if (el) el.style.overflowAnchor = 'none';
  window.addEventListener('scroll', onScroll, { passive: true });
  for (const type of ['keydown', 'wheel']) window.addEventListener(type, noteGlideStart, { capture: true, passive: true });
  // A selection let go of, or the focus moved on, may free blocks to fold.
  const foldLater = () => scheduleFold(runsOnScreen());
  document.addEventListener('selectionchange', foldLater);
  document.addEventListener('focusout', foldLater);
  // Print lays out every block, shown or not.
  window.addEventListener('beforeprint', () => {
    prepareAll();
    const runs = runsOnScreen();
    if (runs) attachForPrint(runs);
  });
  window.addEventListener('afterprint', () => {
    const runs = runsOnScreen();
    if (runs) storeAfterPrint(runs);
  });
}
