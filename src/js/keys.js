// Reading from the keyboard: single keys that move through the document, its
// headings and its find hits while the focus is not where text is typed, and
// Home and End;
// Escape closing the find bar wherever the focus is; and the skip link, the
// first Tab stop, to the document.
import { state, $ } from './state.js';
import { openFind, closeFind, findAgain } from './find.js';
import { scrollToHeading, lastHeadingAbove } from './toc.js';
import { topInView } from './reveal.js';
import { focusInDocument, blockInView } from './doc-focus.js';
import { docQueryAll, docContains } from './doc-blocks.js';

const TYPING = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';
// Space presses these; it scrolls only from elsewhere.
const PRESSABLE = 'button, a[href], summary, [role="button"], [role="link"]';
const HEADINGS = 'h1, h2, h3, h4, h5, h6';
// A heading key pressed again while the view still glides to the last one
// goes on from that one, not from where the glide has got to.
const GLIDE_MS = 1000;

const lineHeight = () => parseFloat(getComputedStyle($('#doc')).lineHeight) || 28;
const headerRoom = () => parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0;

function scrollLines(n) {
  window.scrollBy({ left: 0, top: n * lineHeight(), behavior: 'instant' });
}

// A screen less the header and one line, so that the last line read stays in sight.
function scrollScreens(n, repeat) {
  const step = Math.max(lineHeight(), window.innerHeight - headerRoom() - lineHeight());
  window.scrollBy({ left: 0, top: n * step, behavior: repeat ? 'instant' : 'smooth' });
}

// A jump, not a glide: gliding the length of a long document would show
// every part of it on the way.
function scrollToEnd(end) {
  const top = end ? document.documentElement.scrollHeight : 0;
  window.scrollTo({ left: 0, top, behavior: 'instant' });
}

let lastJump = { heading: null, at: -Infinity };

// Any other way of moving ends a run of heading steps.
function forgetJump(e) {
  if (e.key !== '[' && e.key !== ']') lastJump = { heading: null, at: -Infinity };
}

// The heading the reader is on for a step: the one a step just went to, or
// none (then where the headings stand decides).
function stepBase(headings) {
  const { heading, at } = lastJump;
  if (!heading || !docContains(heading)) return -1;
  const recent = performance.now() - at < GLIDE_MS;
  const top = topInView(heading);
  const inView = document.activeElement === heading && top !== null && top >= 0 && top < window.innerHeight;
  return recent || inView ? headings.indexOf(heading) : -1;
}

function stepHeading(delta) {
  const headings = docQueryAll(HEADINGS);
  if (!headings.length) return;
  const base = stepBase(headings);
  // Under the header; at the very top of the page, what begins the document
  // is where the reader is.
  const line = Math.max(headerRoom(), $('#doc').getBoundingClientRect().top);
  let index;
  if (base >= 0) index = base + delta;
  else index = delta > 0 ? lastHeadingAbove(headings, line + 2) + 1 : lastHeadingAbove(headings, line - 2);
  if (index < 0 || index >= headings.length) return;
  lastJump = { heading: headings[index], at: performance.now() };
  scrollToHeading(headings[index]);
}

// Keys that read the document; each answers false to leave the key alone.
const READING = {
  j: () => scrollLines(1),
  k: () => scrollLines(-1),
  ' ': (e) => {
    if (e.target instanceof Element && e.target.closest(PRESSABLE)) return false;
    scrollScreens(e.shiftKey ? -1 : 1, e.repeat);
    return true;
  },
  g: () => scrollToEnd(false),
  G: () => scrollToEnd(true),
  '/': () => openFind(),
  n: () => findAgain(+1),
  N: () => findAgain(-1),
  ']': () => stepHeading(+1),
  '[': () => stepHeading(-1),
};

const viewerOpen = () => $('#imgview')?.hidden === false;

function onReadingKey(e) {
  if (e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
  if (!state.src || viewerOpen() || !Object.hasOwn(READING, e.key)) return;
  if (e.target instanceof Element && e.target.closest(TYPING)) return;
  if (READING[e.key](e) === false) return;
  e.preventDefault();
}

// Home and End, with Ctrl or without, jump to the document's top and end, as
// g and G do. With Ctrl the engine took them for moving the caret once a
// click had put one in the text, and the view did not move at all; without,
// it glided there, and in a long document the blocks shown on the way made
// the end move away under the glide.
function onDocumentEnd(e) {
  if (e.defaultPrevented || e.shiftKey || e.altKey || e.metaKey || e.isComposing) return;
  if (e.key !== 'Home' && e.key !== 'End') return;
  if (!state.src || viewerOpen()) return;
  if (e.target instanceof Element && e.target.closest(TYPING)) return;
  e.preventDefault();
  scrollToEnd(e.key === 'End');
}

// Before any other listener: the image viewer, when shown, takes Escape for
// itself, and the find bar stays as it was.
function onEscape(e) {
  if (e.key !== 'Escape' || e.isComposing || viewerOpen()) return;
  const bar = $('#findbar');
  if (!bar || bar.hidden) return;
  e.preventDefault();
  closeFind();
}

// Where the skip link leads: the block at the top of the view, or on the
// empty page the first recent file.
function skipToContent(e) {
  e.preventDefault();
  if (state.src) { focusInDocument(blockInView()); return; }
  const first = $('#recent:not([hidden]) .recent-item');
  if (first) first.focus();
}

export function initKeys() {
  window.addEventListener('keydown', onEscape, true);
  for (const type of ['keydown', 'wheel', 'pointerdown']) window.addEventListener(type, forgetJump, { capture: true, passive: true });
  document.addEventListener('keydown', onReadingKey);
  document.addEventListener('keydown', onDocumentEnd);
  $('#skip-link')?.addEventListener('click', skipToContent);
}
