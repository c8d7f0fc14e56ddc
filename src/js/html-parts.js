// Setting a long document's HTML a part at a time, each part a run of whole
// top-level blocks parsed in a task of its own: the engine parsed a megabyte
// of emphasised links (3 MB of HTML) for 0.6 s and 60,000 footnotes (10 MB)
// for 0.9 s in one task, which held the page that long after the head of the
// document was already on screen.
import { nextTask, SLICE_MS } from './tasks.js';

// HTML shorter than this is set at once.
const IN_PARTS_PAST = 512 * 1024;
// About this many characters a part.
const PART = 128 * 1024;

const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
const TAG = /<(\/?)([a-zA-Z][a-zA-Z0-9-]*)[^>]*?(\/?)>/y;

// Where the first top-level block ending at or past `from + PART` ends, or
// html.length. The renderers escape every "<" of text and attributes, so each
// "<" opens a tag; what cannot be read as one ends the parts (the rest is one).
export function partEnd(html, from) {
  let depth = 0;
  let at = from;
  for (;;) {
    at = html.indexOf('<', at);
    if (at === -1) return html.length;
    TAG.lastIndex = at;
    const m = TAG.exec(html);
    if (!m) return html.length;
    const [, closing, name, selfClosing] = m;
    at = TAG.lastIndex;
    if (closing) depth--;
    else if (!selfClosing && !VOID.has(name.toLowerCase())) depth++;
    if (depth < 0) return html.length;
    if (depth === 0 && at - from >= PART) return at;
  }
}

// The elements that html[from, to) opens: every "<" that starts neither an
// end tag nor a comment.
function elementsOpened(html, from, to) {
  let count = 0;
  for (let at = html.indexOf('<', from); at !== -1 && at < to; at = html.indexOf('<', at + 1)) {
    const next = html.charCodeAt(at + 1);
    if (next !== 47 && next !== 33) count++;
  }
  return count;
}

// Sets el's content to html: at once when short; else a part per slice of
// tasks, while render ctx is the newest (ctx.current()). Resolves once done,
// or once overtaken. Set in parts, ctx.elements is how many elements it holds:
// counting them afterwards walked the 800,000 of a megabyte of table rows for
// an eighth of a second.
export async function setHtmlInParts(el, html, ctx) {
  if (html.length <= IN_PARTS_PAST) { el.innerHTML = html; return; }
  el.textContent = '';
  let from = 0;
  let elements = 0;
  while (from < html.length) {
    const started = performance.now();
    while (from < html.length && performance.now() - started < SLICE_MS) {
      const to = partEnd(html, from);
      el.insertAdjacentHTML('beforeend', html.slice(from, to));
      elements += elementsOpened(html, from, to);
      from = to;
    }
    if (from < html.length) {
      await nextTask();
      if (!ctx.current()) return;
    }
  }
  ctx.elements = elements;
}
