// The page's single transient notice; a newer message replaces the older one at once.
import { visibleText } from './visible-text.js';

const SHOW_MS = 2600;
let hideTimer = 0;

export function toast(msg) {
  let box = document.getElementById('toast');
  if (!box) {
    box = document.createElement('div');
    box.id = 'toast';
    document.body.append(box);
  }
  box.textContent = visibleText(msg);
  box.classList.add('show');
  clearTimeout(hideTimer);
  hideTimer = setTimeout(() => box.classList.remove('show'), SHOW_MS);
}
