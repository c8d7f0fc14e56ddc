// Where the reader left each document: reopening one (from the recent list,
// the command line, a later launch, a link or the dialog) returns there, also
// after a restart. Kept in local storage for the last PLACES_MAX documents,
// written at most once a second, once a scroll has come to rest: taken in the
// frame of a PageDown, the place held back its first picture.
import { state, loadPref, savePref } from './state.js';
import { onOpening, onOpened, setLanding } from './opening.js';
import { placeNow, goToPlace, blockAt, fragmentTarget, landOn } from './place.js';
import { anchorsOf } from './anchors.js';
import { sourceText } from './formula-source.js';
import { jumpTo } from './pipeline.js';
import { docQueryAll } from './doc-blocks.js';

export const PLACES_KEY = 'tl-places';
export const PLACES_MAX = 200;
const WRITE_EVERY_MS = 1000;
const REST_MS = 300;

// A cheap fingerprint of the text, to tell whether the file changed since its
// place was taken: its length and a hash of a few thousand characters spread
// over it (a 64 MiB document is not read whole for this).
const SAMPLES = 4096;
export function fingerprint(text) {
  let h = 0x811c9dc5;
  const step = Math.max(1, Math.floor(text.length / SAMPLES));
  for (let i = 0; i < text.length; i += step) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193) >>> 0;
  for (let i = Math.max(0, text.length - 64); i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193) >>> 0;
  return `${text.length}:${h.toString(36)}`;
}

// The stored list, most recent first: { path, index, offset, anchor, print, ts }.
export function loadPlaces() {
  try {
    const list = JSON.parse(loadPref(PLACES_KEY) || '[]');
    return Array.isArray(list) ? list.filter((p) => p && typeof p.path === 'string' && p.path) : [];
  } catch {
    return [];
  }
}

// Places taken but not yet written, by path; they win over the stored ones.
const unwritten = new Map();
let lastWrite = -Infinity;
let writeTimer = null;

function placeOf(path) {
  return unwritten.get(path) || loadPlaces().find((p) => p.path === path) || null;
}

let moved = false; // the reader scrolled since the place was last taken

export function writePlaces() {
  if (writeTimer !== null) clearTimeout(writeTimer);
  writeTimer = null;
  if (moved) takePlace();
  if (!unwritten.size) return;
  // Read afresh: every window of the program writes the same list.
  const fresh = [...unwritten.values()].sort((a, b) => b.ts - a.ts);
  const list = [...fresh, ...loadPlaces().filter((p) => !unwritten.has(p.path))].slice(0, PLACES_MAX);
  unwritten.clear();
  lastWrite = Date.now();
  savePref(PLACES_KEY, JSON.stringify(list));
}

function scheduleWrite() {
  if (writeTimer !== null) return;
  writeTimer = setTimeout(writePlaces, Math.max(0, lastWrite + WRITE_EVERY_MS - Date.now()));
}

let restTimer = null;

function onScroll() {
  moved = true;
  if (restTimer !== null) clearTimeout(restTimer);
  restTimer = setTimeout(() => { restTimer = null; scheduleWrite(); }, REST_MS);
}

// The open document's fingerprint, and the heading anchors of its render.
const shownDoc = { path: '', print: '', headings: [], anchors: [] };

function readHeadings() {
  shownDoc.headings = docQueryAll('h1, h2, h3, h4, h5, h6');
  shownDoc.anchors = anchorsOf(shownDoc.headings.map(sourceText));
}

function headingAnchor(block) {
  let heading = null;
  for (let el = block; el && !heading; el = el.previousElementSibling) {
    if (/^H[1-6]$/.test(el.tagName)) heading = el;
  }
  if (!heading) return '';
  if (!shownDoc.headings.includes(heading)) readHeadings();
  return shownDoc.anchors[shownDoc.headings.indexOf(heading)] || '';
}

// Takes the open document's place now; it is written with the next write.
function takePlace() {
  moved = false;
  if (!state.path || state.path !== shownDoc.path) return;
  const { index, offset } = placeNow();
  const block = blockAt(index);
  unwritten.set(state.path, {
    path: state.path, index, offset, anchor: block ? headingAnchor(block) : '', print: shownDoc.print, ts: Date.now(),
  });
}

function landOnHeading(anchor) {
  const i = anchor ? shownDoc.anchors.indexOf(anchor) : -1;
  if (i >= 0) landOn(shownDoc.headings[i]);
  else jumpTo(0);
}

// Where a document opened by path is put: a link's heading, a place given by
// the caller, or where the reader left it; a file changed since then opens at
// the heading the reader was under, if it is still there, else at the top.
function land({ path, how }) {
  const { land: where = 'remembered', fragment = '' } = how;
  if (where === 'kept') return;
  if (typeof where === 'object' && where) { goToPlace(where); return; }
  const target = fragment ? fragmentTarget(fragment) : null;
  if (target) { landOn(target); return; }
  const place = placeOf(path);
  if (!place) return;
  if (place.print === fingerprint(state.src)) { goToPlace(place); return; }
  readHeadings();
  landOnHeading(place.anchor);
}

// The document about to be replaced keeps the place it is left at.
onOpening(() => { if (moved) { takePlace(); scheduleWrite(); } });
onOpened(({ path }) => {
  shownDoc.path = path;
  shownDoc.print = path ? fingerprint(state.src) : '';
  shownDoc.headings = [];
  shownDoc.anchors = [];
});

export function initPlaces() {
  setLanding(land);
  window.addEventListener('scroll', onScroll, { passive: true });
  // A closing window writes what the last second took.
  window.addEventListener('pagehide', writePlaces);
}
