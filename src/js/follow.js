// Follow mode: the change watch shows each new version of the open file at
// once instead of announcing it, for a file that another program keeps
// writing (a log, a report an agent is writing). Off unless the reader turned
// it on, and remembered across restarts.
import { $, loadPref, savePref } from './state.js';
import { t, onLangChange } from './i18n.js';

export const FOLLOW_KEY = 'tl-follow';

let following = loadPref(FOLLOW_KEY) === '1';
const changeHooks = [];

export const isFollowing = () => following;

// fn(on) runs whenever the reader turns follow mode on or off.
export function onFollowChange(fn) {
  changeHooks.push(fn);
}

function paintFollow() {
  const button = $('#btn-follow');
  if (!button) return;
  button.classList.toggle('on', following);
  button.setAttribute('aria-pressed', following ? 'true' : 'false');
  button.title = t(following ? 'followOffT' : 'followT');
}

export function setFollow(on) {
  if (on === following) return;
  following = on;
  savePref(FOLLOW_KEY, on ? '1' : '0');
  paintFollow();
  for (const fn of changeHooks) fn(on);
}

export const toggleFollow = () => setFollow(!following);

onLangChange(paintFollow);

// Alt+F, wherever the focus is: the find input takes no Alt keys.
function onKeyDown(e) {
  if (!e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.repeat) return;
  if (e.code !== 'KeyF' && e.key.toLowerCase() !== 'f') return;
  e.preventDefault();
  toggleFollow();
}

export function initFollow() {
  $('#btn-follow')?.addEventListener('click', toggleFollow);
  document.addEventListener('keydown', onKeyDown);
  paintFollow();
}
