// The table of contents: one entry per h2/h3, and the entry of the reading
// position highlighted as the page scrolls.
import { $ } from './state.js';
import { revealThrough, topInView } from './reveal.js';
import { afterNextPaint } from './tasks.js';
import { focusInDocument } from './doc-focus.js';
import { docQueryAll } from './doc-blocks.js';
import { initColumn, resetColumn, followActive } from './toc-column.js';
import { FORMULA, sourceText } from './formula-source.js';

const ACTIVE_LINE_PX = 120;

// An open lists this many entries before its first screen, and the rest a
// batch per frame after it: each entry is a line cut with an ellipsis, and the
// twelve thousand of a 10 MB manual took two seconds to lay out before a
// screen that shows a few dozen. A re-render lists them all at once, so that
// the list keeps where it was scrolled to. Every frame lays the column out
// again over all the entries listed so far, so the batch grows with the list
// (an eighth of it, up to MOST_PER_FRAME): at 400 a frame the 77,000 entries
// of a 64 MiB document kept a core busy for 31 s, at 2,000 for 13.5 s.
const FIRST_ENTRIES = 150;
const ENTRIES_PER_FRAME = 400;
const MOST_PER_FRAME = 2000;
let listing = 0;

let ticking = false;
let headings = [];              // the h2/h3 of the last build, in document order
let entriesByHref = new Map();  // "#id" → the toc links pointing there
let activeLinks = [];
const headingOf = new WeakMap(); // toc link → its heading

// "h-", the index, "-", then the first 24 code units of the text with every run
// of white space and slashes turned into one "-"; nothing else is touched.
function headingId(heading, index) {
  const slug = sourceText(heading).trim().slice(0, 24).replace(/[\s/]+/g, '-');
  return `h-${index}-${slug}`;
}

// The entry shows the heading as it is drawn: a formula once, as typeset,
// without the source and the reading aids kept beside it.
function fillEntry(link, heading) {
  if (!heading.querySelector(FORMULA)) {
    link.textContent = heading.textContent.trim();
    return;
  }
  const copy = heading.cloneNode(true);
  for (const el of copy.querySelectorAll('.math-src, .katex-mathml')) el.remove();
  for (const el of copy.querySelectorAll('[id]')) el.removeAttribute('id');
  link.append(...copy.childNodes);
}

export function buildToc({ opening = false } = {}) {
  const toc = $('#toc');
  if (!toc) return;
  const id = ++listing;
  headings = docQueryAll('h2, h3');
  entriesByHref = new Map();
  activeLinks = [];
  toc.textContent = '';
  if (!headings.length) {
    toc.style.display = 'none';
    return;
  }
  toc.style.display = '';
  const list = document.createElement('ul');
  const items = headings.map((heading, i) => {
    if (!heading.id) heading.id = headingId(heading, i);
    const item = document.createElement('li');
    item.className = heading.tagName === 'H3' ? 'lv3' : 'lv2';
    const link = document.createElement('a');
    const href = '#' + heading.id;
    link.setAttribute('href', href);
    link.tabIndex = -1; // the list is one Tab stop (toc-column.js)
    fillEntry(link, heading);
    headingOf.set(link, heading);
    const same = entriesByHref.get(href);
    if (same) same.push(link); else entriesByHref.set(href, [link]);
    item.appendChild(link);
    return item;
  });
  const first = opening ? Math.min(FIRST_ENTRIES, items.length) : items.length;
  appendRange(list, items, 0, first);
  toc.appendChild(list);
  resetColumn(items[0].firstChild);
  updateActive();
  if (first < items.length) listLater(list, items, first, id);
}

// One loop, not a spread: a long manual has more entries than a call takes arguments.
function appendRange(list, items, from, to) {
  const part = document.createDocumentFragment();
  for (let i = from; i < to; i++) part.appendChild(items[i]);
  list.appendChild(part);
}

async function listLater(list, items, from, id) {
  while (from < items.length) {
    await afterNextPaint();
    if (id !== listing) return;
    const batch = Math.min(MOST_PER_FRAME, Math.max(ENTRIES_PER_FRAME, Math.round(from / 8)));
    const to = Math.min(items.length, from + batch);
    appendRange(list, items, from, to);
    from = to;
    followActive(activeLinks[0] || null);
  }
}

// Index of the last of the headings whose top lies above view offset y, or
// -1. Headings sit in document order, so their tops only grow: a binary
// search keeps each frame to a handful of layout reads on documents with
// thousands. A heading not shown yet (js/reveal.js) counts where it is
// expected to be; one not laid out for another reason counts as below.
export function lastHeadingAbove(list, y) {
  let lo = 0;
  let hi = list.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const top = topInView(list[mid]);
    if (top !== null && top < y) { found = mid; lo = mid + 1; } else hi = mid - 1;
  }
  return found;
}

export function updateActive() {
  ticking = false;
  const index = lastHeadingAbove(headings, ACTIVE_LINE_PX);
  const links = index < 0 ? [] : entriesByHref.get('#' + headings[index].id) || [];
  if (links !== activeLinks) {
    for (const link of activeLinks) link.classList.remove('active');
    for (const link of links) link.classList.add('active');
    activeLinks = links;
  }
  followActive(links[0] || null);
}

function onScroll() {
  if (ticking) return;
  ticking = true;
  requestAnimationFrame(updateActive);
}

// Glides to the heading's top, below the page's scroll padding, after
// showing it if a long document has not shown it yet; the keys go on from
// there.
export function scrollToHeading(heading) {
  revealThrough(heading);
  heading.scrollIntoView({ behavior: 'smooth', block: 'start' });
  focusInDocument(heading);
}

function onTocClick(e) {
  const link = e.target instanceof Element ? e.target.closest('a') : null;
  const heading = link && headingOf.get(link);
  if (!heading) return;
  e.preventDefault(); // the address stays as it is
  scrollToHeading(heading);
}

export function initToc() {
  window.addEventListener('scroll', onScroll, { passive: true });
  const toc = $('#toc');
  if (toc) toc.addEventListener('click', onTocClick);
  initColumn();
}
