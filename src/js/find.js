// Find in the rendered document: every hit wrapped in a mark, stepped through
// with wrap-around. It searches what the reader sees, not the Markdown source.
import { state, $ } from './state.js';
import { revealThrough } from './reveal.js';
import { resumeHighlighting } from './code.js';
import { focusInDocument, blockInView } from './doc-focus.js';
import { searchHits, refreshHits } from './find-search.js';
import { markHits, unmarkHits } from './find-marks.js';
import { afterNextPaint, nextTask } from './tasks.js';

export const FIND_LIMIT = 3000;
const TYPING_DELAY_MS = 130;
const PREFILL_MAX = 60;
// How long one slice of a search may hold the thread.
const FIND_SLICE_MS = 50;

export const findState = { marks: [], idx: -1, caseSensitive: false };
let findTimer = 0;
let searches = 0; // bumped by clearFind: a search of an older number stops
let searching = false; // a search goes on in later tasks

export function updateFindCount() {
  const count = $('#find-count');
  if (!count) return;
  const { marks, idx } = findState;
  count.textContent = marks.length ? `${idx + 1}/${marks.length}${marks.length >= FIND_LIMIT ? '+' : ''}` : '0/0';
}

// The view jumps to a hit rather than gliding: a glide across a long document
// took a second, while the counter already named the hit and an Enter
// meanwhile moved on to the next one before the reader had seen the first.
export function scrollToHit(i) {
  const mark = findState.marks[i];
  if (!mark) return;
  revealThrough(mark);
  mark.scrollIntoView({ block: 'center', inline: 'nearest', behavior: 'instant' });
}

// Searches for query and lands on its first hit. A search that takes longer
// than a slice goes on in later tasks, so the window keeps drawing and taking
// keys (a 64 MiB document took 1.3 s in one task); the count changes when it
// is done, and a newer search, or the bar closed, stops it. The promise
// settles when the search is over (at once when it took one slice).
export function runFind(query) {
  clearFind();
  if (!query) { updateFindCount(); return Promise.resolve(); }
  const cs = findState.caseSensitive;
  const needle = cs ? query : query.toLowerCase();
  const root = $('#doc');
  const search = { id: searches, steps: searchHits(root, needle, cs, FIND_LIMIT), root, needle, cs, sliced: false };
  return goOn(search);
}

function goOn(search) {
  if (search.id !== searches) return Promise.resolve();
  const until = performance.now() + FIND_SLICE_MS;
  let step = search.steps.next();
  while (!step.done && performance.now() < until) step = search.steps.next();
  if (!step.done) {
    search.sliced = true;
    searching = true;
    return nextTask().then(() => goOn(search));
  }
  searching = false;
  const groups = search.sliced ? refreshHits(search.root, step.value, search.needle, search.cs, FIND_LIMIT) : step.value;
  showHits(groups);
  return Promise.resolve();
}

// The hits marked, the first one shown with the count.
function showHits(groups) {
  const marks = markHits(groups);
  findState.marks = marks;
  if (marks.length) {
    findState.idx = 0;
    marks[0].classList.add('active');
    scrollToHit(0);
    landOnHit();
  } else {
    stepsWaiting = [];
  }
  updateFindCount();
}

// Steps asked for by the keys or the buttons before the current hit has been
// drawn wait for it, and then go one hit per frame: each hit the counter names
// is on screen at least once, in order.
let landing = false;
let landings = 0;
let stepsWaiting = [];

function landOnHit() {
  const id = ++landings;
  landing = true;
  afterNextPaint().then(() => {
    if (id !== landings) return;
    landing = false;
    const delta = stepsWaiting.shift();
    if (delta === undefined) return;
    gotoHit(delta);
    landOnHit();
  });
}

// A step from the find bar. While the typing pause still holds a search back,
// the search runs now and lands on its first hit.
function stepAsked(delta) {
  if (findTimer) {
    clearTimeout(findTimer);
    findTimer = 0;
    runFind($('#find-input').value);
    return;
  }
  if (landing || searching) { stepsWaiting.push(delta); return; }
  if (!findState.marks.length) return;
  gotoHit(delta);
  landOnHit();
}

export function clearFind() {
  // A search still waiting for the typing pause must not mark a document
  // whose find bar has been closed or replaced meanwhile.
  clearTimeout(findTimer);
  findTimer = 0;
  searches++;
  searching = false;
  landing = false;
  landings++;
  stepsWaiting = [];
  const marks = findState.marks;
  findState.marks = [];
  findState.idx = -1;
  unmarkHits(marks);
  resumeHighlighting();
}

export function gotoHit(delta) {
  const { marks } = findState;
  if (!marks.length) return;
  if (marks[findState.idx]) marks[findState.idx].classList.remove('active');
  findState.idx = (findState.idx + delta + marks.length) % marks.length;
  marks[findState.idx].classList.add('active');
  scrollToHit(findState.idx);
  updateFindCount();
}

// n and N: the next or previous hit; with the bar closed, the last search
// again, landing on its first or its last hit, the focus left where it is.
export function findAgain(delta) {
  if (!state.src) return;
  if (findState.marks.length) { gotoHit(delta); return; }
  const input = $('#find-input');
  if (!input.value) return;
  $('#findbar').hidden = false;
  const search = runFind(input.value);
  const id = searches;
  if (delta < 0) search.then(() => { if (id === searches) gotoHit(-1); });
}

function selectedText() {
  try {
    const sel = window.getSelection();
    return sel ? sel.toString() : '';
  } catch {
    return '';
  }
}

export function openFind() {
  if (!state.src) return;
  const bar = $('#findbar');
  const input = $('#find-input');
  bar.hidden = false;
  const picked = selectedText();
  if (picked && picked.length <= PREFILL_MAX && !picked.includes('\n')) input.value = picked;
  input.focus();
  input.select();
  if (input.value) runFind(input.value);
}

// The current hit turned back into plain text, selected: closing a find
// leaves the reader on what it found (a copy takes it, the keys go on from
// there). The selection follows the text through the merge of clearFind.
function selectCurrentHit() {
  const mark = findState.marks[findState.idx];
  if (!mark || !mark.isConnected) return null;
  const text = document.createTextNode(mark.textContent);
  mark.replaceWith(text);
  const selection = getSelection();
  selection?.setBaseAndExtent(text, 0, text, text.length);
  return selection;
}

export function closeFind() {
  const bar = $('#findbar');
  const focusInBar = bar.contains(document.activeElement);
  bar.hidden = true;
  const hit = selectCurrentHit();
  clearFind();
  updateFindCount();
  if (focusInBar) focusInDocument(hit?.anchorNode || blockInView());
}

function onInput(e) {
  clearTimeout(findTimer);
  const input = e.currentTarget;
  findTimer = setTimeout(() => { findTimer = 0; runFind(input.value); }, TYPING_DELAY_MS);
}

function onKey(e) {
  // Enter also confirms an input-method candidate; that keystroke is not a step.
  if (e.isComposing || e.keyCode === 229) return;
  // Escape closes the bar wherever the focus is (keys.js).
  if (e.key === 'Enter') {
    e.preventDefault();
    stepAsked(e.shiftKey ? -1 : +1);
  }
}

function toggleCase() {
  findState.caseSensitive = !findState.caseSensitive;
  const button = $('#find-case');
  button.classList.toggle('on', findState.caseSensitive);
  button.setAttribute('aria-pressed', findState.caseSensitive ? 'true' : 'false');
  const input = $('#find-input');
  if (input.value) runFind(input.value);
  input.focus();
}

export function initFind() {
  const input = $('#find-input');
  if (!input) return;
  input.addEventListener('input', onInput);
  input.addEventListener('keydown', onKey);
  const refocus = (fn) => () => { fn(); input.focus(); };
  $('#find-next').addEventListener('click', refocus(() => stepAsked(+1)));
  $('#find-prev').addEventListener('click', refocus(() => stepAsked(-1)));
  $('#find-close').addEventListener('click', closeFind);
  $('#find-case').addEventListener('click', toggleCase);
}
