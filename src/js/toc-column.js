// The contents column as the reader meets it: the active entry is kept in the
// column's view as the document moves, unless the reader has taken the column
// (scrolled it, dragged its scroll bar, moved through it with keys) to look
// further; then it stays where they put it until they turn back to the
// document. The whole list is one Tab stop, on the active entry, and the
// arrow keys move between entries.
import { $ } from './state.js';

let held = false; // the reader has the column: it does not follow
let owed = false; // the active entry moved meanwhile, or was not there to show
let current = null; // the active entry
let stop = null; // the entry the Tab key reaches

const entryOf = (target) => (target instanceof Element ? target.closest('#toc a') : null);

function setStop(link) {
  if (link === stop || !link) return;
  if (stop) stop.tabIndex = -1;
  link.tabIndex = 0;
  stop = link;
}

// Scrolls the column so that link stands in its middle, unless it is well
// inside the view already. False when the column is not shown.
function bringIntoColumn(toc, link) {
  const view = toc.clientHeight;
  if (!view || !link.isConnected) return false;
  const r = link.getBoundingClientRect();
  const top = r.top - toc.getBoundingClientRect().top - toc.clientTop;
  const margin = Math.min(view / 4, 2 * r.height);
  if (top < margin || top + r.height > view - margin) toc.scrollTop += top - (view - r.height) / 2;
  return true;
}

// A new list: the first entry is its Tab stop until an entry is active.
export function resetColumn(first) {
  stop = null;
  current = null;
  held = false;
  owed = false;
  setStop(first);
}

// Told at every update of the active entry, and whenever more entries were
// listed; `link` is the active entry, or null above the first heading.
export function followActive(link) {
  const changed = link !== current;
  current = link;
  if (!changed && !owed) return;
  const toc = $('#toc');
  // Above the first heading, the column shows where its list begins.
  const shown = link || toc?.querySelector('a');
  if (!shown) return;
  if (link && !toc.contains(document.activeElement)) setStop(link);
  if (held) { owed = true; return; }
  owed = !bringIntoColumn(toc, shown);
}

function take() {
  held = true;
}

// The reader turned to the document: the column follows it again, from the
// next move on.
function giveBack() {
  if (!held) return;
  held = false;
  owed = true;
}

const MOVES = {
  ArrowDown: (link) => link.parentElement.nextElementSibling?.querySelector('a'),
  ArrowUp: (link) => link.parentElement.previousElementSibling?.querySelector('a'),
  Home: (link) => link.closest('ul').querySelector('a'),
  End: (link) => link.closest('ul').lastElementChild?.querySelector('a'),
};

function onColumnKey(e) {
  const link = entryOf(e.target);
  const move = link && !e.altKey && !e.ctrlKey && !e.metaKey && Object.hasOwn(MOVES, e.key) && MOVES[e.key];
  if (!move) return;
  const next = move(link);
  e.preventDefault();
  if (!next) return;
  take();
  setStop(next);
  next.focus({ preventScroll: true });
  bringIntoColumn($('#toc'), next);
}

export function initColumn() {
  const toc = $('#toc');
  if (!toc) return;
  toc.addEventListener('wheel', take, { passive: true });
  toc.addEventListener('touchmove', take, { passive: true });
  // Pressed between entries or on the scroll bar, the column is being
  // scrolled; an entry followed is a jump in the document the reader chose.
  toc.addEventListener('pointerdown', (e) => { if (!entryOf(e.target)) take(); });
  toc.addEventListener('click', (e) => { if (entryOf(e.target)) giveBack(); });
  toc.addEventListener('keydown', onColumnKey);
  toc.addEventListener('focusin', (e) => setStop(entryOf(e.target)));
  const elsewhere = (e) => { if (!(e.target instanceof Node && toc.contains(e.target))) giveBack(); };
  for (const type of ['keydown', 'wheel', 'pointerdown', 'touchstart']) {
    window.addEventListener(type, elsewhere, { capture: true, passive: true });
  }
}
