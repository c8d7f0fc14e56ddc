// The page side of window placement: only the host knows a monitor's work area,
// so the page asks for a side and shows what the host confirms. state.snap and
// state.pin change on a confirmed answer or a host event, never on a guess.
import { state, $ } from './state.js';
import { t, onLangChange } from './i18n.js';
import { toast } from './toast.js';
import { describeError } from './errors.js';
import { hasHost, snapTo, snapClear as hostSnapClear, setPin, listen } from './host.js';

// Pressing the side the window is already snapped to means "restore".
export async function doSnap(side) {
  if (!hasHost) {
    toast(t('noSnap'));
    return;
  }
  if (state.snap === side) return snapClear();
  try {
    state.snap = await snapTo(side);
    paintSnap();
  } catch (e) {
    toast(t('snapFail', { e: describeError(e) }));
  }
}

export async function snapClear() {
  if (!hasHost) return;
  try {
    await hostSnapClear();
    state.snap = 'none';
    paintSnap();
  } catch (e) {
    toast(t('clearFail', { e: describeError(e) }));
  }
}

export async function togglePin() {
  if (!hasHost) {
    toast(t('noPin'));
    return;
  }
  try {
    state.pin = Boolean(await setPin(!state.pin));
    paintPin();
  } catch (e) {
    toast(t('pinFail', { e: describeError(e) }));
  }
}

function paintToggle(selector, on, tipOn, tipOff) {
  const button = $(selector);
  if (!button) return;
  button.classList.toggle('on', on);
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  button.title = t(on ? tipOn : tipOff);
}

export function paintSnap() {
  paintToggle('#btn-snap-left', state.snap === 'left', 'snapCancel', 'snapLeftT');
  paintToggle('#btn-snap-right', state.snap === 'right', 'snapCancel', 'snapRightT');
}

export function paintPin() {
  paintToggle('#btn-pin', state.pin === true, 'unpinT', 'pinT');
}

onLangChange(paintSnap);
onLangChange(paintPin);

// F9 snaps right, Shift+F9 left, Ctrl/Cmd+F9 pins (Shift then ignored). Every
// keydown acts, held-key repeats included, wherever the focus is.
function onF9(event) {
  if (event.key !== 'F9') return;
  event.preventDefault();
  if (event.ctrlKey || event.metaKey) togglePin();
  else if (event.shiftKey) doSnap('left');
  else doSnap('right');
}

// The host drops a snap when the user moves or resizes the window by hand.
function followHost(event) {
  const side = event ? event.payload : null;
  state.snap = side == null ? 'none' : side;
  paintSnap();
}

export function initPlacement() {
  $('#btn-snap-left')?.addEventListener('click', () => doSnap('left'));
  $('#btn-snap-right')?.addEventListener('click', () => doSnap('right'));
  $('#btn-pin')?.addEventListener('click', togglePin);
  if (hasHost) {
    Promise.resolve()
      .then(() => listen('snap-changed', followHost))
      .catch(() => {
        /* without the event the buttons still work; a dragged window just keeps its look */
      });
  }
  document.addEventListener('keydown', onF9);
}
