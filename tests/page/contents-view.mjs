// The contents column lists only the entries near its view (src/js/toc-list.js).
// These run in the page, for the page tests and the end-to-end tests alike.

export const entrySelector = (index) => `#toc li[aria-posinset="${index + 1}"] > a`;

// Scrolls the column to stand the entry of heading `index` (from 0) in its
// middle, as a reader drags its scroll bar.
export function scrollColumnTo(index) {
  const toc = document.querySelector('#toc');
  const row = parseFloat(getComputedStyle(toc).getPropertyValue('--toc-row'));
  toc.scrollTop = toc.querySelector('ul').offsetTop + index * row - (toc.clientHeight - row) / 2;
}

// The entry is listed and wholly inside the column's view.
export function entryInColumn(selector) {
  const r = document.querySelector(selector)?.getBoundingClientRect();
  const c = document.querySelector('#toc').getBoundingClientRect();
  return Boolean(r && r.top >= c.top && r.bottom <= c.bottom);
}

// How many entries the list holds in all.
export const listSize = () => Number(document.querySelector('#toc li')?.getAttribute('aria-setsize') ?? 0);
