// Page start: the first document, revealing the window, the open button, the
// modifier-key shortcuts, zoom and drag and drop.
import { state, $ } from './state.js';
import { hasHost, takeOpenPath, cliFile, listen, winShow, winFocus, openDialog, onDragDrop } from './host.js';
import { t, applyLang } from './i18n.js';
import { toast } from './toast.js';
import { configureMermaid, toggleTheme, followSystemTheme } from './theme.js';
import { openPath, openFile } from './opening.js';
import { applyWrap } from './code.js';
import { openFind } from './find.js';
import { drawAllWaiting } from './diagrams.js';
import { mark, reportTimeline } from './timeline.js';

const ZOOM_MIN = 12;
const ZOOM_MAX = 24;
const ZOOM_DEFAULT = 16;
const DOC_EXTENSIONS = /\.(md|markdown|mdown|txt)$/i;
const DIALOG_OPTIONS = {
  multiple: false,
  directory: false,
  filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'mdown', 'txt'] }],
};

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

const openFailed = (e) => toast(t('openFail', { e }));

export function setZoom(px) {
  state.zoom = Math.max(ZOOM_MIN, Math.min(ZOOM_MAX, px));
  document.documentElement.style.setProperty('--base', `${state.zoom}px`);
}

// The page starts out drawing nothing (the booting class): see style.css.
export function endBooting() {
  document.documentElement.classList.remove('booting');
}

let revealing = null;

// Shows the window only after the page has had two frames to lay out and
// paint; once, however often it is asked.
export function reveal() {
  revealing ??= showWindow();
  return revealing;
}

async function showWindow() {
  endBooting();
  if (!hasHost) return;
  await nextFrame();
  await nextFrame();
  mark('revealed');
  reportTimeline();
  try {
    winShow().catch(() => {});
    // A window the reader minimized while the document was being drawn stays so.
    if (document.visibilityState !== 'hidden') winFocus().catch(() => {});
  } catch (e) {
    console.warn('[window]', e);
  }
}

export function pickFile() {
  return openDialog(DIALOG_OPTIONS);
}

const chooseLocalFile = () => $('#file').click();

async function onOpenButton() {
  if (!hasHost) { chooseLocalFile(); return; }
  let answer;
  try {
    answer = await pickFile();
  } catch (e) {
    // Without the dialog a file can still come in, only without its path.
    console.warn('[dialog]', e);
    chooseLocalFile();
    return;
  }
  const path = Array.isArray(answer) ? answer[0] : answer;
  if (!path) return;
  openPath(path).catch(openFailed);
}

export function openDropped(paths) {
  document.body.classList.remove('dragging');
  const path = (paths || []).find((p) => DOC_EXTENSIONS.test(p));
  if (!path) { toast(t('dropWrong')); return; }
  openPath(path).catch(openFailed);
}

function onDragNotice(kind, paths) {
  if (kind === 'enter' || kind === 'over') document.body.classList.add('dragging');
  else if (kind === 'leave') document.body.classList.remove('dragging');
  else if (kind === 'drop') openDropped(paths);
}

export function bindNativeDrop() {
  return onDragDrop(onDragNotice);
}

// Browser mode: the page's own drop target takes any file; there are no paths to test.
function bindHtmlDrop() {
  const hold = (e) => { e.preventDefault(); document.body.classList.add('dragging'); };
  const release = (e) => { e.preventDefault(); document.body.classList.remove('dragging'); };
  window.addEventListener('dragenter', hold);
  window.addEventListener('dragover', hold);
  window.addEventListener('dragleave', release);
  window.addEventListener('drop', release);
  window.addEventListener('drop', (e) => {
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (file) openFile(file);
  });
}

const SHORTCUTS = {
  o: chooseLocalFile,
  O: chooseLocalFile,
  f: () => openFind(),
  F: () => openFind(),
  '=': () => setZoom(state.zoom + 1),
  '+': () => setZoom(state.zoom + 1),
  '-': () => setZoom(state.zoom - 1),
  0: () => setZoom(ZOOM_DEFAULT),
};

function onKeyDown(e) {
  if (!e.ctrlKey && !e.metaKey) return;
  const action = Object.prototype.hasOwnProperty.call(SHORTCUTS, e.key) && SHORTCUTS[e.key];
  if (!action) return;
  e.preventDefault();
  action();
}

export function initControls() {
  $('#file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    // Emptied, so that choosing the same file again is a change and reloads it.
    e.target.value = '';
    openFile(file);
  });
  $('#btn-open').addEventListener('click', onOpenButton);
  if (!bindNativeDrop()) bindHtmlDrop();
  $('#btn-theme').addEventListener('click', () => toggleTheme());
  // A long document's later diagrams are drawn for the paper first.
  $('#btn-print').addEventListener('click', () => drawAllWaiting().then(() => window.print()));
  document.addEventListener('keydown', onKeyDown);
  followSystemTheme();
}

function subscribeOpenFile() {
  const sub = listen('open-file', ({ payload }) => {
    const path = typeof payload === 'string' ? payload : '';
    // The cold-start route may already have shown this very file.
    if (!path || path === state.path) return;
    openPath(path).catch(openFailed);
  });
  if (sub) Promise.resolve(sub).catch((e) => console.warn('[listen]', e));
}

let startupPath = null;

// Asked as soon as the page script runs: the answers are round trips to the
// host, made while the controls are wired, and reading the document waits for
// them. The hand-over event is listened to first, so that a path handed over
// meanwhile is not missed; the command line is asked only when no path waits.
export function askStartupPath() {
  if (!hasHost || startupPath) return;
  subscribeOpenFile();
  startupPath = (async () => {
    const waiting = await takeOpenPath();
    mark('open path taken');
    return waiting || cliFile();
  })();
  startupPath.catch(() => {}); // reported when the boot awaits it
}

async function openStartupDocument() {
  askStartupPath();
  const path = await startupPath;
  mark('path known');
  if (path) await openPath(path, { shown: reveal });
}

export async function boot() {
  applyLang();
  configureMermaid();
  setZoom(ZOOM_DEFAULT);
  applyWrap();
  if (!hasHost) { reveal(); return; }
  try {
    await openStartupDocument();
  } catch (e) {
    console.error('[open]', e);
  }
  await reveal();
}
