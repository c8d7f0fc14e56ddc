// Where the keyboard goes on after the page has moved the reader somewhere (a
// contents entry, an anchor, a heading key, a find that closed, the skip
// link): the focus lands on the block arrived at, without scrolling. Keys
// scroll from the focused element, or else from where the mouse was last
// pressed: left on a contents entry, PageDown would scroll the contents
// column and not the document, and the next Tab would start over up there.
import { $ } from './state.js';
import { topBlockOf } from './aside.js';

const HEADING = /^H[1-6]$/;
// On an element made focusable here only, to hold the focus.
const HOLDER = 'data-focus-holder';

// The element of #doc to hold the focus for el: a heading itself, else the
// top-level block holding it, else the document.
function holderOf(el, doc) {
  if (el === doc) return doc;
  if (HEADING.test(el.tagName)) return el;
  return topBlockOf(el, doc) || doc;
}

// Focuses el's place in the document; an element that takes no focus of its
// own takes it from the page only (tabindex -1: no extra Tab stop).
export function focusInDocument(el) {
  const doc = $('#doc');
  if (!doc || !el) return;
  const node = el.nodeType === Node.ELEMENT_NODE ? el : el.parentElement;
  if (!node || !doc.contains(node)) return;
  const holder = holderOf(node, doc);
  if (!holder.hasAttribute('tabindex')) {
    holder.setAttribute('tabindex', '-1');
    holder.setAttribute(HOLDER, '');
  }
  holder.focus({ preventScroll: true });
}

// A press of the mouse puts the keyboard where it was pressed, as ever, so a
// holder gives its focus up first: still focusable, it took the click's focus,
// and WebKit then began the selection afresh at a Shift+click outside it, so
// a click in a heading reached from the contents, PageDowns and a Shift+click
// below selected nothing.
function releaseHolder() {
  const holder = document.activeElement;
  if (!holder || !holder.hasAttribute(HOLDER)) return;
  holder.removeAttribute(HOLDER);
  holder.removeAttribute('tabindex');
  holder.blur();
}

document.addEventListener('pointerdown', releaseHolder, true);

// The top-level block of the document under the top of the view (below the
// header), or the document itself when none is there.
export function blockInView() {
  const doc = $('#doc');
  if (!doc) return null;
  const box = doc.getBoundingClientRect();
  const padding = parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0;
  const x = box.left + Math.min(box.width / 2, 40);
  for (let y = padding + 4; y < window.innerHeight; y += 24) {
    const hit = document.elementFromPoint(x, y);
    const block = hit && doc.contains(hit) && hit !== doc ? topBlockOf(hit, doc) : null;
    if (block && !block.classList.contains('gap') && block.getClientRects().length) return block;
  }
  return doc;
}
