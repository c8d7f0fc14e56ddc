// The text of a stretch of the document as the reader copies it, read from the
// document's own elements rather than from what is laid out: a long
// document's far blocks are not laid out (js/reveal.js), and the engine copies
// only what is. The rules follow what the engine itself writes for laid-out
// text: a line break after each block, a blank line after paragraphs and
// headings, a tab between table cells, white space collapsed outside code.
// The page's own labels on code blocks (the language, the copy button, the
// line numbers) are never part of it; a formula copies as its source.
import { FORMULA, formulaSource } from './formula-source.js';

const PARAGRAPH = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
const BLOCK = new Set([
  'div', 'pre', 'blockquote', 'ul', 'ol', 'li', 'dl', 'dt', 'dd', 'table', 'thead', 'tbody', 'tfoot',
  'tr', 'hr', 'section', 'details', 'summary', 'figure', 'figcaption', 'caption', 'header', 'footer',
  'aside', 'nav', 'article', 'main', 'address', 'center',
]);
const CELL = new Set(['td', 'th']);
// Never text: the page's buttons (a code block's copy button), a task list's
// check box, and what only styles or scripts (a diagram's style sheet).
const NEVER = new Set(['style', 'script', 'template', 'noscript', 'button', 'input', 'textarea', 'select']);
// The page's own additions: the code label, the gutter, the stand-ins for
// blocks not shown. Classes are matched by selector: the engine keeps an
// element's class list, once asked for, as long as the element lives, and a
// copy of a 64 MiB document that asked each element held 800 MB more after.
const LABEL = '.lang, .gutter, .gap';
const DIAGRAM = '.mermaid';
const SPACE_RUN = /[ \t\n\r\f]+/g;
// What gives an element's text more than its text nodes run together: an
// element no text or written whole, a line break, a block's breaks, a cell's
// tab, preformatted text. An element holding none of these copies as its
// textContent, which a script reads without reaching each node: every node
// it reaches gets an object the engine keeps as long as the node lives.
const SHAPED = ['br', ...NEVER, ...PARAGRAPH, ...BLOCK, ...CELL, LABEL, FORMULA, DIAGRAM].join(', ');

// Collects text with the pending line breaks between blocks, as the engine
// does: breaks at the very start and end are dropped, and of several pending
// at once only the largest count is written.
function writer() {
  const parts = [];
  let breaks = 0;
  let space = false;
  let lineStart = true;
  const flush = () => {
    if (breaks && parts.length) { parts.push('\n'.repeat(breaks)); lineStart = true; }
    breaks = 0;
  };
  return {
    text(s) {
      const collapsed = s.replace(SPACE_RUN, ' ');
      if (collapsed === ' ') { if (!lineStart || breaks) space = true; return; }
      if (!collapsed) return;
      const lead = collapsed.startsWith(' ');
      const trail = collapsed.endsWith(' ');
      const core = collapsed.slice(lead ? 1 : 0, trail ? -1 : undefined);
      if (lead) space = true;
      flush();
      if (space && !lineStart) parts.push(' ');
      parts.push(core);
      lineStart = false;
      space = trail;
    },
    raw(s) {
      if (!s) return;
      flush();
      if (space && !lineStart) parts.push(' ');
      parts.push(s);
      space = false;
      lineStart = s.endsWith('\n');
    },
    lineBreak() { flush(); parts.push('\n'); space = false; lineStart = true; },
    // Like a line's start, a cell's takes no leading space.
    tab() { flush(); parts.push('\t'); space = false; lineStart = true; },
    block(n) { breaks = Math.max(breaks, n); space = false; },
    endPre() {
      const last = parts.length - 1;
      if (!breaks && last >= 0 && parts[last].endsWith('\n')) parts[last] = parts[last].slice(0, -1);
      breaks = Math.max(breaks, 1);
      space = false;
    },
    done() { return parts.join(''); },
  };
}

// Writes what of node lies in `range` (all of it when range is null).
// `pre`: inside preformatted text, where white space stands as written.
function walk(node, out, range, pre) {
  if (node.nodeType === Node.TEXT_NODE) {
    let s = node.data;
    if (range) {
      const end = node === range.endContainer ? range.endOffset : s.length;
      const start = node === range.startContainer ? range.startOffset : 0;
      s = s.slice(start, end);
    }
    if (pre) out.raw(s); else out.text(s);
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const el = node;
  const tag = el.localName;
  const classed = el.hasAttribute('class');
  if (NEVER.has(tag) || (classed && el.matches(LABEL))) return;
  // A formula copies whole, as typed, even from a selection that ends in it.
  if (classed && el.matches(FORMULA)) { out.raw(formulaSource(el)); return; }
  if (tag === 'br') { out.lineBreak(); return; }
  const lines = PARAGRAPH.has(tag) ? 2 : BLOCK.has(tag) ? 1 : 0;
  if (lines) out.block(lines);
  // A diagram's box holds its source (the drawing is in its shadow root),
  // which copies as written, as code does.
  const inPre = pre || tag === 'pre' || (classed && el.matches(DIAGRAM));
  if (!range && !el.querySelector(SHAPED)) {
    if (inPre) out.raw(el.textContent); else out.text(el.textContent);
  } else for (let child = el.firstChild; child; child = child.nextSibling) {
    if (range && !range.intersectsNode(child)) continue;
    // A child wholly inside the range needs no more checks below it.
    walk(child, out, range && !containsWhole(range, child) ? range : null, inPre);
  }
  if (CELL.has(tag) && el.nextElementSibling) out.tab();
  // The renderer ends a code block's text with a line break that the page's
  // own code blocks drop: a block copies alike either way.
  if (tag === 'pre' && !pre) out.endPre();
  if (lines) out.block(lines);
}

function containsWhole(range, node) {
  return !node.contains(range.startContainer) && !node.contains(range.endContainer);
}

// The document's own blocks stand a blank line apart, whatever their kind.
function blockInto(out, block, range) {
  out.block(2);
  walk(block, out, range, false);
  out.block(2);
}

// The index of root's block holding node; `outside` for a node not in a block.
function boundaryBlock(blocks, node, root, outside) {
  let top = node;
  while (top && top.parentElement !== root) top = top.parentElement;
  const i = top ? Array.prototype.indexOf.call(blocks, top) : -1;
  return i < 0 ? outside : i;
}

// The text of the blocks blocks[from..to) of a document, whole.
export function textOfBlocks(blocks, from = 0, to = blocks.length) {
  const out = writer();
  for (let i = from; i < to; i++) blockInto(out, blocks[i], null);
  return out.done();
}

// The text of what `range` holds of root's blocks; a range reaching outside
// root gives only root's part. `runs`: root's block runs when it keeps the
// blocks it does not show out of it (block-store.js); such a block is in the
// range when the gap of its run is.
export function textOfRange(range, root, runs = null) {
  if (runs) return textOfStoredRange(range, runs);
  const out = writer();
  const blocks = root.children;
  const first = boundaryBlock(blocks, range.startContainer, root, 0);
  const last = boundaryBlock(blocks, range.endContainer, root, blocks.length - 1);
  for (let i = first; i <= last; i++) {
    const block = blocks[i];
    if (range.intersectsNode(block)) blockInto(out, block, containsWhole(range, block) ? null : range);
  }
  return out.done();
}

function textOfStoredRange(range, runs) {
  const out = writer();
  const { queue, shown } = runs;
  const first = runs.indexOf(range.startContainer) ?? 0;
  const last = runs.indexOf(range.endContainer) ?? queue.length - 1;
  for (let i = first; i <= last;) {
    if (shown[i]) {
      const block = queue[i];
      if (range.intersectsNode(block)) blockInto(out, block, containsWhole(range, block) ? null : range);
      i++;
      continue;
    }
    const end = Math.min(runs.runEnd(i), last + 1);
    const gap = runs.gaps.get(runs.runStart(i));
    if (gap && range.intersectsNode(gap)) for (let k = i; k < end; k++) blockInto(out, queue[k], null);
    i = end;
  }
  return out.done();
}
