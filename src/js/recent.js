// The recent-files list on the empty page. Local storage is shared by every
// window, so each drawing reads the stored list afresh instead of caching it.
import { state, $, loadPref, savePref } from './state.js';
import { t, onLangChange } from './i18n.js';
import { toast } from './toast.js';
import { describeError } from './errors.js';
import { openPath, readable, onOpened } from './opening.js';
import { normalizePath } from './paths.js';

const RECENT_KEY = 'tl-recent';
const RECENT_MAX = 10;

const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const WEEK = 7 * DAY;

// Anything unreadable counts as an empty list; entries without a usable path
// cannot be opened again, so they are dropped rather than shown. Entries kept
// before paths were normalised ("sub/../a.md") are read under the file's one
// name, the most recent of them kept.
function loadRecent() {
  let list;
  try {
    list = JSON.parse(loadPref(RECENT_KEY));
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  const seen = new Set();
  const entries = [];
  for (const entry of list) {
    if (!entry || typeof entry.path !== 'string' || entry.path === '') continue;
    const path = normalizePath(entry.path);
    if (seen.has(path)) continue;
    seen.add(path);
    entries.push(path === entry.path ? entry : { ...entry, path });
  }
  return entries;
}

// savePref drops a failed write: a full or forbidden storage must not break opening.
function saveRecent(list) {
  savePref(RECENT_KEY, JSON.stringify(list));
}

// Run after a document opened by path has been rendered.
export function pushRecent(opened, name) {
  const path = normalizePath(opened);
  const rest = loadRecent().filter((entry) => entry.path !== path);
  saveRecent([{ path, name, ts: Date.now() }, ...rest].slice(0, RECENT_MAX));
  renderRecent();
}

function removeRecent(path) {
  saveRecent(loadRecent().filter((entry) => entry.path !== normalizePath(path)));
  renderRecent();
}

// An entry written by hand or by an older build may carry any value as its time.
export function relTime(ts) {
  if (typeof ts !== 'number' || !Number.isFinite(ts)) return '';
  const age = Date.now() - ts;
  if (age < MINUTE) return t('justNow');
  if (age < HOUR) return t('minAgo', { n: Math.floor(age / MINUTE) });
  if (age < DAY) return t('hourAgo', { n: Math.floor(age / HOUR) });
  if (age < WEEK) return t('dayAgo', { n: Math.floor(age / DAY) });
  const when = new Date(ts);
  return `${when.getMonth() + 1}-${when.getDate()}`;
}

function span(className, text) {
  const el = document.createElement('span');
  el.className = className;
  el.textContent = text;
  return el;
}

function recentRow(entry) {
  const row = document.createElement('button');
  row.type = 'button';
  row.className = 'recent-item';
  row.title = readable(entry.path);
  row.dataset.path = entry.path;
  row.append(span('rn', readable(entry.name || entry.path)), span('rp', readable(entry.path)),
    span('rt', relTime(entry.ts)));
  return row;
}

export function renderRecent() {
  const box = $('#recent');
  if (!box) return;
  box.replaceChildren();
  const list = loadRecent();
  if (list.length === 0) {
    box.hidden = true;
    return;
  }
  const heading = document.createElement('h3');
  const clear = document.createElement('button');
  clear.type = 'button';
  clear.className = 'recent-clear';
  clear.textContent = t('clear');
  heading.append(span('recent-label', t('recent')), clear);
  box.append(heading, ...list.map(recentRow));
  // The list belongs to the empty page only; an empty document is a document.
  box.hidden = Boolean(state.src || state.name);
}

onLangChange(renderRecent);

onOpened(({ path, name }) => {
  if (path) pushRecent(path, name);
});

async function openRecent(path) {
  try {
    await openPath(path);
  } catch (err) {
    removeRecent(path);
    toast(t('removedFail', { e: describeError(err, path) }));
  }
}

// One delegated listener, because the rows are rebuilt on every drawing.
export function initRecent() {
  const box = $('#recent');
  if (!box) return;
  box.addEventListener('click', (event) => {
    if (event.target.closest('.recent-clear')) {
      event.stopPropagation();
      saveRecent([]);
      renderRecent();
      return;
    }
    const row = event.target.closest('.recent-item');
    if (row) openRecent(row.dataset.path);
  });
}
