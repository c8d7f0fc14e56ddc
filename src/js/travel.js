// Back and forward through what this window showed: the documents it opened
// and the jumps made inside one by links, contents entries and anchors, each
// at the place the reader left it. Per window, for as long as the page lives.
import { state, $ } from './state.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { listen } from './host.js';
import { openPath, onOpening, onOpened } from './opening.js';
import { placeNow, goToPlace, fragmentTarget } from './place.js';

// { path, place }: place is where the reader was when they went on from the
// entry, null for the entry being read.
const trail = { entries: [], at: -1, going: false };

function paintButtons() {
  const back = $('#btn-back');
  const forward = $('#btn-forward');
  if (back) back.disabled = trail.at <= 0;
  if (forward) forward.disabled = trail.at >= trail.entries.length - 1;
}

function leaveCurrent() {
  const here = trail.entries[trail.at];
  if (here && here.path === state.path) here.place = placeNow();
}

function push(path) {
  trail.entries.splice(trail.at + 1);
  trail.entries.push({ path, place: null });
  trail.at = trail.entries.length - 1;
  paintButtons();
}

// The place the reader leaves a document at is read before the next one
// replaces it; the next one joins the trail only once it is shown.
let leaving = null;

onOpening(({ how }) => {
  leaving = !trail.going && how.land !== 'kept' ? { path: state.path, place: placeNow() } : null;
});

onOpened(({ path, how }) => {
  if (trail.going || how.land === 'kept' || !path) return;
  const here = trail.entries[trail.at];
  if (here && leaving && here.path === leaving.path) here.place = leaving.place;
  leaving = null;
  if (here && here.path === path && trail.at === trail.entries.length - 1 && !here.place) return;
  push(path);
});

// An in-page jump joins the trail before the link or entry moves the view.
function onJumpClick(e) {
  const a = e.target instanceof Element ? e.target.closest('a[href^="#"]') : null;
  if (!a || !state.path || !trail.entries.length || !fragmentTarget(a.getAttribute('href').slice(1))) return;
  leaveCurrent();
  push(state.path);
}

async function go(step) {
  const to = trail.at + step;
  if (to < 0 || to >= trail.entries.length || trail.going) return;
  leaveCurrent();
  const from = trail.at;
  trail.at = to;
  paintButtons();
  const entry = trail.entries[to];
  if (entry.path === state.path) { goToPlace(entry.place); return; }
  trail.going = true;
  try {
    await openPath(entry.path, { land: entry.place || 'remembered' });
  } catch (err) {
    trail.at = from;
    paintButtons();
    toast(t('openFail', { e: err && err.message ? err.message : err }));
  } finally {
    trail.going = false;
  }
}

export const goBack = () => go(-1);
export const goForward = () => go(1);

function onKeyDown(e) {
  if (!e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
  if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
  if (e.target instanceof Element && e.target.closest('input, textarea, [contenteditable]')) return;
  e.preventDefault();
  if (e.key === 'ArrowLeft') goBack();
  else goForward();
}

// The mouse's side buttons: the host names them ("nav-button"); a browser
// reports them as buttons 3 and 4.
function onMouseUp(e) {
  if (e.button !== 3 && e.button !== 4) return;
  e.preventDefault();
  if (e.button === 3) goBack();
  else goForward();
}

export function initTravel() {
  $('#btn-back')?.addEventListener('click', goBack);
  $('#btn-forward')?.addEventListener('click', goForward);
  document.addEventListener('keydown', onKeyDown);
  window.addEventListener('mouseup', onMouseUp);
  $('#doc')?.addEventListener('click', onJumpClick, true);
  $('#toc')?.addEventListener('click', onJumpClick, true);
  const sub = listen('nav-button', ({ payload }) => {
    if (payload === 'back') goBack();
    else if (payload === 'forward') goForward();
  });
  if (sub) Promise.resolve(sub).catch((e) => console.warn('[listen]', e));
  paintButtons();
}
