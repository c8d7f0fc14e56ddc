// Where a query occurs in the document: the text nodes to mark and the hits in
// each. It reads the document's own elements and lays nothing out, so the
// blocks of a long document that are folded or not shown yet are searched as
// they stand. Such a block may still wait for its code to be built and its
// formulas typeset (reveal.js); only one that may hold a hit is prepared, so
// a search of a 64 MiB document costs about one read of its text.
import { prepareBlock } from './reveal.js';
import { docBlocks, docContains, storeOf } from './doc-blocks.js';
import { topBlockIn } from './block-store.js';
import { t } from './i18n.js';

// Typeset maths and diagrams hold text the reader never sees as written.
function isSkipped(el) {
  const name = el.localName;
  if (name === 'script' || name === 'style') return true;
  const cls = el.classList;
  return cls.contains('katex') || cls.contains('mermaid');
}

// Visits the searchable text nodes under root (or root itself, a text node)
// in document order until visit returns false.
function eachSearchable(root, visit) {
  if (root.nodeType === Node.TEXT_NODE) { if (root.data) visit(root); return; }
  if (root.nodeType !== Node.ELEMENT_NODE || isSkipped(root)) return;
  let node = root.firstChild;
  while (node) {
    if (node.nodeType === Node.TEXT_NODE) {
      if (node.data && visit(node) === false) return;
    } else if (node.nodeType === Node.ELEMENT_NODE && node.firstChild && !isSkipped(node)) {
      node = node.firstChild;
      continue;
    }
    while (node !== root && !node.nextSibling) node = node.parentNode;
    if (node === root) return;
    node = node.nextSibling;
  }
}

// Lower-cased text plus, only when lower-casing changed its length (İ and
// friends), the offset in the original text of each lower-cased code unit.
function lowerWithOffsets(text) {
  const low = text.toLowerCase();
  if (low.length === text.length) return { hay: low, offsets: null };
  let hay = '';
  const offsets = [];
  for (let i = 0; i < text.length;) {
    const cp = text.codePointAt(i);
    const ch = String.fromCodePoint(cp);
    const lowered = ch.toLowerCase();
    for (let k = 0; k < lowered.length; k++) offsets.push(i);
    hay += lowered;
    i += ch.length;
  }
  offsets.push(text.length);
  return { hay, offsets };
}

// Where the hits of needle lie in the text, left to right, not overlapping, as
// flat [from, to, from, to, …] offsets; at most `room` hits.
function hitsIn(text, needle, caseSensitive, room) {
  const { hay, offsets } = caseSensitive ? { hay: text, offsets: null } : lowerWithOffsets(text);
  let at = hay.indexOf(needle);
  if (at === -1) return null;
  const ranges = [];
  while (at !== -1 && ranges.length < 2 * room) {
    const end = at + needle.length;
    const from = offsets ? offsets[at] : at;
    const to = offsets ? offsets[end] : end;
    if (to > from) ranges.push(from, to);
    at = hay.indexOf(needle, end);
  }
  return ranges;
}

const LANG_TOKEN = /(?:^|\s)language-([\p{L}\p{N}_+#.-]*)/u;

// The smallest line number whose digits hold `digits`: the digits themselves,
// or after a 1 when they start with a zero.
function leastLineHolding(digits) {
  return Number(digits.startsWith('0') ? `1${digits}` : digits);
}

function lineCount(text) {
  let n = 1;
  const end = text.endsWith('\n') ? text.length - 1 : text.length;
  for (let i = text.indexOf('\n'); i !== -1 && i < end; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

// Whether the labels a code block gets once built (its language, the copy
// button, a number per line) may hold needle: those count as text too.
function labelsMayHold(pre, needle, caseSensitive) {
  const code = pre.querySelector(':scope > code');
  if (!code || pre.parentElement?.classList.contains('codeblock')) return false;
  const fold = (s) => (caseSensitive ? s : s.toLowerCase());
  const lang = (LANG_TOKEN.exec(code.getAttribute('class') || '') || [])[1]?.toLowerCase() || '';
  if (fold(lang).includes(needle) || fold(t('copy')).includes(needle)) return true;
  return /^[0-9]+$/.test(needle) && leastLineHolding(needle) <= lineCount(code.textContent);
}

const MAY_BE_LABEL = /^(?:[0-9]+|[\p{L}\p{N}_+#.-]+)$/u;

// The top-level blocks of root whose code, not built yet, would get labels
// holding needle. One walk of the document's code blocks (those kept out of
// root too), and only for a needle a label can hold at all; a generator like
// searchHits, yielding every few hundred code blocks, to be gone through
// with yield*.
function* blocksWithLabelHits(root, needle, caseSensitive) {
  const blocks = new Set();
  const copy = caseSensitive ? t('copy') : t('copy').toLowerCase();
  if (!MAY_BE_LABEL.test(needle) && !copy.includes(needle)) return blocks;
  const runs = storeOf(root);
  let seen = 0;
  for (const container of runs ? [root, runs.shelf] : [root]) {
    // A copy of the list: blocks may be built between two slices.
    for (const pre of Array.from(container.getElementsByTagName('pre'))) {
      if (++seen % 256 === 0) yield;
      if (!labelsMayHold(pre, needle, caseSensitive)) continue;
      if (runs) { blocks.add(topBlockIn(runs, pre)); continue; }
      let top = pre;
      while (top && top.parentNode !== root) top = top.parentNode;
      if (top) blocks.add(top);
    }
  }
  return blocks;
}

// The hits in one top-level block (or loose text) as [node, ranges, …].
function hitsOfBlock(block, needle, caseSensitive, room) {
  const found = [];
  let total = 0;
  eachSearchable(block, (node) => {
    const ranges = hitsIn(node.data, needle, caseSensitive, room - total);
    if (ranges && ranges.length) {
      found.push(node, ranges);
      total += ranges.length / 2;
    }
    return total < room;
  });
  return { found, total };
}

// Whether the block may hold a hit: its whole text, labels and typeset
// formulas included, holds needle, or its code will get a label that does.
function mayHold(block, needle, caseSensitive, labelled) {
  if (block.nodeType !== Node.TEXT_NODE && block.nodeType !== Node.ELEMENT_NODE) return false;
  const text = block.textContent;
  return (caseSensitive ? text : text.toLowerCase()).includes(needle) || labelled.has(block);
}

// The hits of `needle` (lower-cased unless caseSensitive) in root, in
// document order, at most `limit`, block by block: a generator that yields
// before each block after the first, so that a search of a long document can
// hand the thread back between blocks, and returns [{ block, found }] with
// found as [node, ranges, node, ranges, …] (ranges as hitsIn gives them). A
// block is walked node by node only when its text as a whole holds needle.
export function* searchHits(root, needle, caseSensitive, limit) {
  const labelled = yield* blocksWithLabelHits(root, needle, caseSensitive);
  const groups = [];
  let total = 0;
  // A document that keeps blocks out of root is read from its block list;
  // another from root itself, loose text included.
  const list = storeOf(root) ? docBlocks(root) : root.childNodes;
  for (let k = 0; k < list.length && total < limit; k++) {
    if (k > 0) yield;
    const block = list[k];
    if (!mayHold(block, needle, caseSensitive, labelled)) continue;
    const hits = blockHits(block, needle, caseSensitive, limit - total);
    if (hits.total) groups.push({ block: hits.block, found: hits.found });
    total += hits.total;
  }
  return groups;
}

// The hits of one block, after building it if it may hold one.
function blockHits(block, needle, caseSensitive, room) {
  const prepared = block.nodeType === Node.ELEMENT_NODE ? prepareBlock(block) : null;
  const walked = prepared || block;
  return { block: walked, ...hitsOfBlock(walked, needle, caseSensitive, room) };
}

// The groups of a search that took more than one task, made true again: a
// block coloured meanwhile holds other text nodes than those found in it and
// is searched again; a block put in another's place (built, say) means the
// whole is searched again, at once.
export function refreshHits(root, groups, needle, caseSensitive, limit) {
  const fresh = [];
  for (const group of groups) {
    const { block, found } = group;
    if (!docContains(block, root)) return searchAll(root, needle, caseSensitive, limit);
    const intact = found.every((node, i) => i % 2 === 1 || (node.parentNode && block.contains(node)));
    const room = found.reduce((n, ranges, i) => (i % 2 === 1 ? n + ranges.length / 2 : n), 0);
    fresh.push(intact ? group : { block, found: hitsOfBlock(block, needle, caseSensitive, room).found });
  }
  return fresh;
}

function searchAll(root, needle, caseSensitive, limit) {
  const search = searchHits(root, needle, caseSensitive, limit);
  let step = search.next();
  while (!step.done) step = search.next();
  return step.value;
}

// Every searchable text node of root, in document order.
export function searchableNodes(root) {
  const nodes = [];
  eachSearchable(root, (node) => { nodes.push(node); });
  return nodes;
}
