// The contents column as the reader meets it: the active entry is kept in the
// column's view as the document moves, unless the reader has taken the column
// (scrolled it, dragged its scroll bar, moved through it with keys) to look
// further; then it stays where they put it until they turn back to the
// document. The whole list is one Tab stop, on the active entry, and the
// arrow keys move between entries. Entries go by index: the one wanted may
// not be listed yet (toc-list.js).
import { $ } from './state.js';
import { entryAt, entryBox, entryCount, entryIndex, followView, setRole } from './toc-list.js';

let held = false; // the reader has the column: it does not follow
let owed = false; // the active entry moved meanwhile, or was not there to show
let current = -1; // the index of the active entry, -1 above the first heading

const setStop = (index) => { if (index >= 0) setRole('stop', index); };

// Scrolls the column so that entry `index` stands in its middle, unless it
// is well inside the view already. False when the column is not shown.
function bringIntoColumn(toc, index) {
  const view = toc.clientHeight;
  if (!view) return false;
  const { top: at, height } = entryBox(index);
  const top = at - toc.scrollTop;
  const margin = Math.min(view / 4, 2 * height);
  if (top < margin || top + height > view - margin) {
    toc.scrollTop += top - (view - height) / 2;
    followView();
  }
  return true;
}

// A new list: the first entry is its Tab stop until an entry is active.
export function resetColumn() {
  current = -1;
  held = false;
  owed = false;
  setStop(0);
}

// Told at every update of the active entry; `index` is the active entry's,
// or -1 above the first heading.
export function followActive(index) {
  const changed = index !== current;
  current = index;
  if (!changed && !owed) return;
  const toc = $('#toc');
  if (!toc || !entryCount()) return;
  if (index >= 0 && !toc.contains(document.activeElement)) setStop(index);
  if (held) { owed = true; return; }
  // Above the first heading, the column shows where its list begins.
  owed = !bringIntoColumn(toc, Math.max(0, index));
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
  ArrowDown: (index) => index + 1,
  ArrowUp: (index) => index - 1,
  Home: () => 0,
  End: () => entryCount() - 1,
};

function onColumnKey(e) {
  const index = entryIndex(e.target);
  const move = index >= 0 && !e.altKey && !e.ctrlKey && !e.metaKey && Object.hasOwn(MOVES, e.key) && MOVES[e.key];
  if (!move) return;
  const next = move(index);
  e.preventDefault();
  if (next < 0 || next >= entryCount()) return;
  take();
  setStop(next);
  entryAt(next).focus({ preventScroll: true });
  bringIntoColumn($('#toc'), next);
}

export function initColumn() {
  const toc = $('#toc');
  if (!toc) return;
  toc.addEventListener('scroll', () => followView(), { passive: true });
  new ResizeObserver(() => followView()).observe(toc);
  toc.addEventListener('wheel', take, { passive: true });
  toc.addEventListener('touchmove', take, { passive: true });
  // Pressed between entries or on the scroll bar, the column is being
  // scrolled; an entry followed is a jump in the document the reader chose.
  const onEntry = (e) => entryIndex(e.target) >= 0;
  toc.addEventListener('pointerdown', (e) => { if (!onEntry(e)) take(); });
  toc.addEventListener('click', (e) => { if (onEntry(e)) giveBack(); });
  toc.addEventListener('keydown', onColumnKey);
  toc.addEventListener('focusin', (e) => setStop(entryIndex(e.target)));
  const elsewhere = (e) => { if (!(e.target instanceof Node && toc.contains(e.target))) giveBack(); };
  for (const type of ['keydown', 'wheel', 'pointerdown', 'touchstart']) {
    window.addEventListener(type, elsewhere, { capture: true, passive: true });
  }
}
