// The reader's place, for whatever has to put the reader back where they
// were (a refresh, a reopened document, going back):
//   readingPlace() → { blockIndex, offset, zoom } or null at the very top:
//     the top-level block of #doc at the top of the view (below the header),
//     how many CSS pixels the view's top is below that block's top, and the
//     type size (state.zoom) it was taken at. Plain data: it may be stored.
//   restorePlace(place): puts the view back there in the document now shown,
//     showing the blocks there first; the offset is scaled to the type size
//     of the moment, and an index past the end lands on the last block.
//
// It is what every change of the page's layout keeps (view-hold.js): a show or
// a fold, a resize, a zoom (the offset scaled with the type), the wrap switch,
// a language, a re-render. A height on its own would not do: above a far
// place, blocks stand in gaps of expected height.
import { state } from './state.js';
import { renderOnScreen } from './render-context.js';
import { BUILDING } from './block-runs.js';
import { blockAtViewY, expectedTop } from './block-positions.js';
import { showAround } from './block-fill.js';
import { scrollHeld } from './scroll-rest.js';

// The line places are measured from: the top of the view below the header.
function readingLine() {
  return parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0;
}

// The blocks of the document on screen, when it has any.
function runsOnScreen() {
  const runs = renderOnScreen()?.runs;
  return runs && runs.length && runs.root.isConnected ? runs : null;
}

// When the view last moved other than by the page holding it.
let movedAt = -Infinity;
const MOTION_MS = 150;

// Whether the view is gliding (PageDown, Home, the wheel, smooth scrolling).
export function inMotion() {
  return performance.now() - movedAt < MOTION_MS;
}

// A key or the wheel starts a glide a frame before its first scroll event.
const SCROLL_KEYS = new Set(['PageUp', 'PageDown', 'Home', 'End', 'ArrowUp', 'ArrowDown', ' ']);

// When End was pressed last: the reader asked for the end, wherever the
// blocks shown there then put it.
let endPressedAt = -Infinity;
const END_MS = 1000;

export function noteGlideStart(e) {
  if (e.type === 'wheel' || SCROLL_KEYS.has(e.key)) movedAt = performance.now();
  endPressedAt = e.key === 'End' && !e.shiftKey ? performance.now() : -Infinity;
}

// The place as it stands now, with the scroll position it belongs to.
export function measurePlace(runs) {
  if (!runs || !runs.length || !runs.root.isConnected || runs.root.classList.contains(BUILDING) || window.scrollY <= 0) return null;
  const line = readingLine();
  const i = blockAtViewY(runs, line);
  const html = document.documentElement;
  const below = html.scrollHeight - html.clientHeight - window.scrollY;
  // Just after End the page may have grown under the jump already.
  const atEnd = below <= 2 || (performance.now() - endPressedAt < END_MS && below < html.clientHeight);
  return { blockIndex: i, offset: line - expectedTop(runs, i), zoom: state.zoom, y: window.scrollY, atEnd };
}

// The place last taken or restored stays the place while the page has not
// scrolled since, even after the layout moved under it: scroll positions are
// whole pixels, block tops not, so measuring afresh after every change would
// let the rounding add up.
export function keptStill(runs) {
  return Boolean(runs.kept && runs.kept.y === window.scrollY);
}

export function takePlace(runs) {
  if (!keptStill(runs)) runs.kept = measurePlace(runs);
  return runs.kept;
}

// A scroll the page did not make itself moves the place.
export function notePlace() {
  const runs = runsOnScreen();
  if (runs && keptStill(runs)) return;
  movedAt = performance.now();
  if (runs && !scrollHeld()) runs.kept = measurePlace(runs);
}

export function readingPlace() {
  const runs = runsOnScreen();
  const place = runs && takePlace(runs);
  return place && { blockIndex: place.blockIndex, offset: place.offset, zoom: place.zoom };
}

function scrollInstantly(y) {
  const html = document.documentElement;
  const before = html.style.scrollBehavior;
  html.style.scrollBehavior = 'auto';
  if (Math.abs(y - window.scrollY) >= 0.5) window.scrollTo(0, y);
  html.style.scrollBehavior = before;
}

// A reader at the end of the document stays there while the blocks near it
// are shown and measured: their heights were only expected.
export function stayAtEnd(runs) {
  scrollInstantly(document.documentElement.scrollHeight);
  runs.kept = measurePlace(runs);
}

// Puts the view back on a place of runs' document, showing the blocks there first.
export function restoreIn(runs, place) {
  if (!place || !runs.length) return;
  const at = Math.max(0, Math.min(place.blockIndex, runs.length - 1));
  if (!runs.shown[at]) showAround(runs, at);
  const offset = place.offset * (place.zoom ? state.zoom / place.zoom : 1);
  scrollInstantly(runs.queue[at].getBoundingClientRect().top + window.scrollY - readingLine() + offset);
  runs.kept = { blockIndex: at, offset, zoom: state.zoom, y: window.scrollY };
}

export function restorePlace(place) {
  const runs = runsOnScreen();
  if (runs) restoreIn(runs, place);
}
