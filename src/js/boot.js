// Page start: the first document, revealing the window, the open button, the
// modifier-key shortcuts, zoom and drag and drop.
import { state, $ } from './state.js';
import { hasHost, takeOpenPath, cliFile, cliRejected, listen, winShow, winFocus, openDialog, onDragDrop } from './host.js';
import { t, applyLang } from './i18n.js';
import { toast } from './toast.js';
import { describeError } from './errors.js';
import { showOpenProblem } from './open-notice.js';
import { configureMermaid, toggleTheme, followSystemTheme } from './theme.js';
import { openPath, openFile } from './opening.js';
import { applyWrap } from './code.js';
import { openFind } from './find.js';
import { drawAllWaiting } from './diagrams.js';
import { mark, reportTimeline } from './timeline.js';
import { untilInUse } from './standby.js';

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

const openFailed = (path) => (e) => toast(t('openFail', { e: describeError(e, path) }));

// A document handed to this window (start-up, a later launch) that could not
// be opened: the reader did not watch it fail, so on the empty page the notice
// stays; over a document it passes like any other.
const handedOverFailed = (path) => (e) => {
  if (state.src) openFailed(path)(e);
  else showOpenProblem(e, path);
};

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
  openPath(path).catch(openFailed(path));
}

export function openDropped(paths) {
  document.body.classList.remove('dragging');
  const path = (paths || []).find((p) => DOC_EXTENSIONS.test(p));
  if (!path) { toast(t('dropWrong')); return; }
  openPath(path).catch(openFailed(path));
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

// A long document's later diagrams are drawn for the paper first.
const printDocument = () => drawAllWaiting().then(() => window.print());

const SHORTCUTS = {
  o: onOpenButton,
  O: onOpenButton,
  f: () => openFind(),
  F: () => openFind(),
  '=': () => setZoom(state.zoom + 1),
  '+': () => setZoom(state.zoom + 1),
  '-': () => setZoom(state.zoom - 1),
  0: () => setZoom(ZOOM_DEFAULT),
  p: printDocument,
  P: printDocument,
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
  $('#btn-print').addEventListener('click', printDocument);
  document.addEventListener('keydown', onKeyDown);
  followSystemTheme();
}

function subscribeOpenFile() {
  const sub = listen('open-file', ({ payload }) => {
    const path = typeof payload === 'string' ? payload : '';
    // The cold-start route may already have shown this very file.
    if (!path || path === state.path) return;
    openPath(path).catch(handedOverFailed(path));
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
    await untilInUse();
    const waiting = await takeOpenPath();
    mark('open path taken');
    // A command line whose document cannot be opened still names it, so that
    // the page can say why.
    return waiting || (await cliFile()) || cliRejected();
  })();
  startupPath.catch(() => {}); // reported when the boot awaits it
}

async function openStartupDocument() {
  askStartupPath();
  const path = await startupPath;
  mark('path known');
  if (!path) return;
  try {
    await openPath(path, { shown: reveal });
  } catch (e) {
    console.error('[open]', path, e);
    handedOverFailed(path)(e);
  }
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
