// The one click listener of #doc: a click goes to the handler of the first row
// whose selector matches the clicked element or one of its ancestors in the
// document, a diagram's drawing included. A link around an image is followed,
// not viewed, so links come first.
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

// The elements from the clicked one out to doc, through the shadow roots a
// diagram is drawn in (a diagram's link is inside its drawing's).
export function pathInside(e, doc) {
  const path = e.composedPath();
  const end = path.indexOf(doc);
  return end < 0 ? [] : path.slice(0, end).filter((node) => node instanceof Element);
}

function dispatch(e, doc) {
  const inside = pathInside(e, doc);
  for (const [selector, handle] of CLICKS) {
    const found = inside.find((el) => el.matches(selector));
    if (found) {
      handle(found, e);
      return;
    }
  }
}

export function initDocClicks() {
  const doc = $('#doc');
  if (doc) doc.addEventListener('click', (e) => dispatch(e, doc));
}
