// Notices when the open file is changed or deleted by another program. It only
// reports: replacing the text by itself would pull it away from under a reader
// while the file is being edited in several steps. While the notice shows, the
// file is still polled, so that it always says what the file is now. In follow
// mode, which the reader turns on for a file another program keeps writing, it
// shows each new version at once instead, at the reader's place.
import { state, $ } from './state.js';
import { t, onLangChange } from './i18n.js';
import { toast } from './toast.js';
import { describeError } from './errors.js';
import { hasHost, fileStamp } from './host.js';
import { openPath, onOpening, onOpened } from './opening.js';
import { isFollowing, setFollow, onFollowChange } from './follow.js';
import { placeNow, goToPlace, atDocEnd, goToEnd } from './place.js';
import { readingPlace, restorePlace } from './reading-place.js';
import { fileBarShown, setFileBarShown } from './file-bar.js';

const POLL_MS = 2000;

// Distinct from every stamp, null included: nothing has been dismissed yet.
const NOTHING_DISMISSED = Symbol('nothing dismissed');

const watch = {
  timer: null,
  path: '', // the file the baseline belongs to
  stamp: undefined, // baseline: a number, or null for an absent file
  pending: undefined, // the stamp behind the notice now shown
  kind: 'changed', // what the notice says: 'changed', 'deleted' or 'back'
  dismissed: NOTHING_DISMISSED,
  // Bumped by every stop and start, so that answers to an earlier watch are dropped.
  generation: 0,
  following: false, // a new version is being read in follow mode; ticks wait for it
  // The last version read in follow mode differed in length from the one before:
  // the file may still be being written, so the next tick reads it again even
  // when its stamp has not moved.
  recheck: false,
};

export function stopWatch() {
  watch.generation += 1;
  if (watch.timer !== null) clearInterval(watch.timer);
  watch.timer = null;
  watch.path = '';
  watch.stamp = undefined;
  watch.pending = undefined;
}

function watchFrom(path, stamp) {
  watch.path = path;
  watch.stamp = stamp;
  watch.timer = setInterval(checkFile, POLL_MS);
}

// `baseline`: the stamp the open file had when it was read, when the caller
// knows it; otherwise it is asked for.
export function startWatch(baseline) {
  stopWatch();
  watch.pending = undefined;
  watch.dismissed = NOTHING_DISMISSED;
  if (!hasHost || !state.path) return;
  const generation = watch.generation;
  const path = state.path;
  if (baseline !== undefined) { watchFrom(path, baseline); return; }
  fileStamp(path).then(
    (stamp) => {
      // Stopped or restarted meanwhile: at most one interval, and its baseline
      // always belongs to the open file.
      if (generation !== watch.generation) return;
      watchFrom(path, stamp);
    },
    () => {
      /* no watch for this document; the next open tries again */
    },
  );
}

function checkFile() {
  if (!hasHost || !state.path || document.hidden || watch.following) return;
  // While another document is being opened, state.path already names it but the
  // baseline still belongs to the previous file; comparing them would announce
  // a change that never happened.
  if (state.path !== watch.path) return;
  const path = state.path;
  const generation = watch.generation;
  fileStamp(path).then(
    (stamp) => {
      if (state.path !== path || generation !== watch.generation) return;
      if (isFollowing() && stamp !== null) {
        if (stamp !== watch.stamp || watch.recheck) followChange(path, stamp);
        return;
      }
      noteStamp(stamp);
    },
    () => {
      /* a passing failure; the next tick asks again */
    },
  );
}

// What the notice says about the file as it is now, measured against the
// version on screen (the baseline).
function noteStamp(stamp) {
  const shown = fileBarShown();
  if (stamp === watch.stamp) {
    // Back to the version on screen (moved away and back, say): nothing to say.
    watch.pending = undefined;
    if (shown) hideFileBar();
    return;
  }
  if (shown ? stamp === watch.pending : watch.dismissed !== NOTHING_DISMISSED && stamp === watch.dismissed) return;
  if (stamp === null) watch.kind = 'deleted';
  // A file that reappears while the notice says it is gone is back, not merely changed.
  else if (!shown || watch.kind === 'changed') watch.kind = 'changed';
  else watch.kind = 'back';
  watch.pending = stamp;
  state.fbDeleted = stamp === null;
  showFileBar();
}

export function paintFileBar() {
  const msg = $('#filebar-msg');
  if (msg) msg.textContent = t(watch.kind);
  // Offered with a change, for a reader who would rather see every next one at once.
  const follow = $('#filebar-follow');
  if (follow) follow.hidden = watch.kind === 'deleted' || isFollowing();
}

onLangChange(() => {
  if (fileBarShown()) paintFileBar();
});

function showFileBar() {
  paintFileBar();
  setFileBarShown(true);
}

export function hideFileBar() {
  setFileBarShown(false);
}

async function refresh() {
  if (!state.path) {
    hideFileBar();
    return;
  }
  const path = state.path;
  const { stamp: baseline, pending, kind } = watch;
  hideFileBar();
  // The reader's place as a block and an offset: a height would land
  // elsewhere wherever the blocks above it are still to be measured.
  const place = readingPlace();
  // The old baseline must not poll while the new content is read and rendered,
  // or the very change being loaded would be announced again. A successful
  // open restarts the watch itself.
  stopWatch();
  try {
    await openPath(path, { whole: true, land: 'kept' });
    if (state.path === path && place) restorePlace(place);
  } catch (err) {
    toast(t('refreshFail', { e: describeError(err, path) }));
    // The old text is still on screen, so its baseline and its notice stay.
    if (state.path === path) resumeWatch(path, baseline, pending, kind);
  }
}

// Polls on from a known baseline with the notice shown, and asks at once so
// that the notice says what the file is by now.
function resumeWatch(path, baseline, pending, kind) {
  stopWatch();
  watch.path = path;
  watch.stamp = baseline;
  watch.pending = pending;
  watch.kind = kind;
  state.fbDeleted = pending === null;
  showFileBar();
  watch.timer = setInterval(checkFile, POLL_MS);
  checkFile();
}

// Shows the version whose stamp was just read, at the reader's place, or at
// the end for a reader at the end of a growing file. Its stamp becomes the
// baseline: a write made while it was being read moves the stamp again.
async function followChange(path, stamp) {
  watch.following = true;
  const atEnd = atDocEnd();
  const place = placeNow();
  const length = state.src.length;
  try {
    await openPath(path, { whole: true, land: 'kept', baseline: stamp });
    if (state.path !== path) return;
    if (atEnd) goToEnd();
    else goToPlace(place);
    watch.recheck = state.src.length !== length;
  } catch {
    // Unreadable for now (over the size limit, say): announced as a change,
    // whose Refresh says why.
    if (state.path !== path) return;
    watch.kind = 'changed';
    watch.pending = stamp;
    state.fbDeleted = false;
    showFileBar();
  } finally {
    watch.following = false;
  }
}

// Turned on while a change is announced: that version is shown at once.
onFollowChange((on) => {
  if (on && fileBarShown() && state.path && watch.pending !== undefined && watch.pending !== null) {
    followChange(state.path, watch.pending);
  }
  if (fileBarShown()) paintFileBar();
});

// A dismissed version stays quiet; the baseline is kept, so a file that returns
// to the stamp it had when the watch started raises nothing either.
function dismiss() {
  watch.dismissed = watch.pending;
  hideFileBar();
}

// A new document hides the notice about the old one at once; a file without a
// path cannot be watched, so the old watch ends with it. A document opened by
// path starts its own watch once it is shown.
onOpening(({ path }) => {
  if (!path) stopWatch();
  hideFileBar();
});
onOpened(({ how }) => startWatch(how.baseline));

export function initWatch() {
  $('#filebar-refresh')?.addEventListener('click', refresh);
  $('#filebar-dismiss')?.addEventListener('click', dismiss);
  $('#filebar-follow')?.addEventListener('click', () => setFollow(true));
}
