// The line numbers of a code block from the keyboard: its gutter is one Tab
// stop, the arrow keys move between the lines, Enter or Space copies the line
// and, with Shift, the lines from the one copied before to this one.
import { $ } from './state.js';
import { lineClicked } from './code.js';

const lineOf = (target) => (target instanceof Element && target.matches('.gutter > .ln') ? target : null);

// The gutter's one Tab stop moves to the line the focus is on.
function takeStop(button) {
  if (button.tabIndex === 0) return;
  const stop = button.parentElement.querySelector('.ln[tabindex="0"]');
  if (stop) stop.tabIndex = -1;
  button.tabIndex = 0;
}

function onKey(e) {
  const button = lineOf(e.target);
  if (!button || e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    const next = e.key === 'ArrowDown' ? button.nextElementSibling : button.previousElementSibling;
    if (next) next.focus();
  } else if (e.key === 'Enter' || e.key === ' ') {
    // Handled here rather than left to the button's own click, which would
    // come for Space only when the key is let go.
    e.preventDefault();
    if (!e.repeat) lineClicked(button, e.shiftKey);
  }
}

export function initGutterKeys() {
  const doc = $('#doc');
  if (!doc) return;
  doc.addEventListener('keydown', onKey);
  doc.addEventListener('focusin', (e) => { const button = lineOf(e.target); if (button) takeStop(button); });
}
