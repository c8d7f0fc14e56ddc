// The one click listener of #doc: a click goes to the handler of the first row
// whose selector matches the clicked element or one of its ancestors in the
// document. A link around an image is followed, not viewed, so links come first.
import { $ } from './state.js';
import { handleLink } from './links.js';
import { lineClicked, copyAllClicked } from './code.js';
import { openViewer, openDiagram } from './viewer.js';

const CLICKS = [
  ['a', (a, e) => handleLink(a, e)],
  ['img', (img) => openViewer(img.currentSrc || img.src, img.getAttribute('alt'), img)],
  ['.mermaid', (node) => openDiagram(node)],
  ['button.ln', (button, e) => lineClicked(button, e.shiftKey)],
  ['button.copy', (button) => copyAllClicked(button)],
];

function dispatch(e, doc) {
  const target = e.target instanceof Element ? e.target : e.target.parentElement;
  if (!target) return;
  for (const [selector, handle] of CLICKS) {
    const found = target.closest(selector);
    if (found && doc.contains(found)) {
      handle(found, e);
      return;
    }
  }
}

export function initDocClicks() {
  const doc = $('#doc');
  if (doc) doc.addEventListener('click', (e) => dispatch(e, doc));
}
