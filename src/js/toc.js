// The table of contents: one entry per h2/h3, and the entry of the reading
// position highlighted as the page scrolls. The entries are listed near the
// column's view only (toc-list.js); everything here goes by a heading's index.
import { $ } from './state.js';
import { revealThrough, topInView } from './reveal.js';
import { focusInDocument } from './doc-focus.js';
import { docQueryAll } from './doc-blocks.js';
import { listEntries, dropEntries, entryIndex, setRole } from './toc-list.js';
import { initColumn, resetColumn, followActive } from './toc-column.js';
import { FORMULA, sourceText } from './formula-source.js';

const ACTIVE_LINE_PX = 120;

let ticking = false;
let headings = [];              // the h2/h3 of the last build, in document order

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

// The row of heading `index`, made when the column's view comes near it.
function makeEntry(index) {
  const heading = headings[index];
  const item = document.createElement('li');
  item.className = heading.tagName === 'H3' ? 'lv3' : 'lv2';
  const link = document.createElement('a');
  link.setAttribute('href', '#' + heading.id);
  link.tabIndex = -1; // the list is one Tab stop (toc-column.js)
  fillEntry(link, heading);
  item.appendChild(link);
  return item;
}

export function buildToc() {
  const toc = $('#toc');
  if (!toc) return;
  headings = docQueryAll('h2, h3');
  if (!headings.length) {
    dropEntries();
    toc.textContent = '';
    toc.style.display = 'none';
    return;
  }
  headings.forEach((heading, i) => { if (!heading.id) heading.id = headingId(heading, i); });
  toc.style.display = '';
  listEntries(toc, headings.length, makeEntry);
  resetColumn();
  updateActive();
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
  if (!headings.length) return;
  const index = lastHeadingAbove(headings, ACTIVE_LINE_PX);
  setRole('active', index);
  followActive(index);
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
  const heading = headings[entryIndex(e.target)];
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
