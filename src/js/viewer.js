// The image viewer: one image over the whole window, closed by a click or Escape.
import { $ } from './state.js';

export function openViewer(src, alt) {
  const view = $('#imgview');
  const img = view && view.querySelector('img');
  if (!img) return;
  img.src = src;
  img.alt = alt || '';
  view.hidden = false;
}

export function closeViewer() {
  const view = $('#imgview');
  if (!view) return;
  view.hidden = true;
  const img = view.querySelector('img');
  if (img) img.removeAttribute('src'); // a large data URL is not kept alive
}

export function initViewer() {
  const view = $('#imgview');
  if (!view) return;
  view.addEventListener('click', closeViewer);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !view.hidden) closeViewer();
  });
}
