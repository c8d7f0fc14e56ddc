// How a rendered document is shown, by its size: whole, in parts with every
// block measured in the background, or laid out only where the reader is; a
// long one's blocks not shown kept out of the page (block-store.js).

// Documents up to this many top-level blocks are shown whole. Past it, laying
// out and typesetting what lies below the first screens costs more than the
// first screen itself (a README of a few dozen KB took a tenth of a second),
// so those wait for the background.
const SHOWN_WHOLE_UP_TO = 40;

// Documents up to this many top-level blocks have every block laid out once in
// the background, which measures it, so that the scroll bar is exact. Past it
// that pass kept the CPU busy for minutes (a 10 MB document, 55,000 blocks:
// 199 s), and the blocks keep their expected heights until they are shown.
const MEASURES_ALL_UP_TO = 8000;

// Whether a document of this many top-level blocks has each laid out once in
// the background.
export function measuresAll(blockCount) {
  return blockCount <= MEASURES_ALL_UP_TO;
}

// Whether a document of this many top-level blocks is shown a part at a time.
export function showsInParts(blockCount) {
  return blockCount > SHOWN_WHOLE_UP_TO;
}

// Documents of more top-level blocks than this fold their far blocks (below
// it, laid out whole, they cost little more than the window's worth) and keep
// those not shown out of #doc (block-store.js): undisplayed, 350,000 blocks
// still cost a third of a second in every forced layout, and every restyle
// grew with them; at 5,500, the type size took 455 ms and a refresh 395 ms.
const FOLDS_PAST = 1000;

export function foldsAt(blockCount) {
  return blockCount > FOLDS_PAST;
}

// A document of more elements than this, counted as rendered (before its code
// is built and its formulas typeset), is heavy, whatever its number of blocks:
// it is laid out only where the reader is, as a very long one. A megabyte of
// links, table rows, list items or footnotes is 70,000 to 800,000 elements in
// a few dozen to a few hundred blocks, each block thousands of them; shown
// whole, or a slice of 32 blocks at a time in the background, each held the
// page for 2 to 9 s. A README of 2 MB is about 20,000.
const HEAVY_PAST = 50000;
// So is one whose blocks hold this much text on average, past a quarter of a
// megabyte in all: a megabyte of ">" is 32 quotes 128 deep, few elements, and
// laying them out whole took 0.85 s.
const BULKY_PAST = 256 * 1024;
const BULKY_BLOCK = 16 * 1024;

// `elements`: how many `built` holds, when known (html-parts.js).
export function isHeavy(built, elements = null) {
  const blocks = built.childElementCount;
  if (!measuresAll(blocks) || (elements ?? built.getElementsByTagName('*').length) > HEAVY_PAST) return true;
  const chars = built.textContent.length;
  return chars > BULKY_PAST && chars > BULKY_BLOCK * blocks;
}
