// The top-level blocks of a document shown a part at a time, as one object per
// render: which are shown (displayed), which have been seen (shown, and so
// measured, at the current layout), and the gaps that stand in for each run of
// blocks not shown, as tall as those blocks are expected to be. A very long
// document's blocks not shown are kept out of #doc (block-store.js).
import { expected, heightOf } from './block-heights.js';
import { attachShown, detach, gapPlace, topBlockIn } from './block-store.js';

export const BUILDING = 'building'; // on #doc: every top-level block undisplayed
export const PARTIAL = 'partial'; // on #doc: only the blocks marked SHOWN are displayed
const SHOWN = 'shown'; // on a top-level block of a partly shown #doc
const GAP = 'gap'; // a stand-in for a run of blocks not shown yet

// What the gaps of a document may add up to: three quarters of the engine's
// limit, the rest left for the blocks shown and for heights measured taller
// than expected.
const FIT_PX = 0.75 * 2 ** 25;

// Work a block of a long document may leave until it is first shown (its
// formulas, its code blocks), done right before it is, so that what gets
// measured is final. fn(block, ctx) may put a new element in the block's place
// and return it; ctx is the render the block belongs to.
const preparers = [];

export function prepareBeforeShowing(fn) {
  preparers.push(fn);
}

export class BlockRuns {
  // `blocks`: the top-level blocks in document order, in root or, when the
  // document keeps those not shown out of it, on `shelf`. `whenShown` runs
  // after every change that showed blocks.
  constructor(root, ctx, { blocks = Array.from(root.children), shelf = null, whenShown = () => {} } = {}) {
    this.root = root;
    this.ctx = ctx;
    this.whenShown = whenShown;
    this.queue = blocks;
    this.shelf = shelf; // where blocks not shown are kept, or null: undisplayed in root
    this.printing = false; // every block joined root for a print
    this.indexOfBlock = new Map(this.queue.map((block, i) => [block, i]));
    this.shown = new Uint8Array(this.queue.length);
    this.seen = new Uint8Array(this.queue.length);
    this.hidden = this.queue.length; // how many blocks are not shown
    this.frontier = 0; // no block before it is unseen
    this.folds = false; // whether far blocks are put away again
    this.gaps = new Map(); // first index of a hidden run → its gap
    this.kept = null; // the reading place kept (reading-place.js)
    this.pumping = false; // the background showing is under way
    this.foldQueued = false;
    this.layoutKey = ''; // what the measured heights depend on
    this.measuresAll = false; // whether the background lays out every block once
    this.gapScale = 1; // how much of its expected height a gap stands for (fitScrollRange)
    this.heavy = false; // too many elements to lay out whole (reveal.js)
    this.firstStep = 8; // blocks shown at once before the view is measured again (block-fill.js)
  }

  get length() {
    return this.queue.length;
  }

  // The index of the top-level block holding node, or undefined.
  indexOf(node) {
    return node ? this.indexOfBlock.get(topBlockIn(this, node)) : undefined;
  }

  // The height the gaps give blocks [from, to) not shown.
  span(from, to) {
    return expected(from, to) * this.gapScale;
  }

  // The height the gaps give block i.
  heightIn(i) {
    return heightOf(i) * this.gapScale;
  }

  // The engine lays out no box taller than 2^25 px (33,554,432): past it the
  // page stops growing, and a scroll, a key or End lands nowhere. A document
  // expected taller than FIT_PX has every gap scaled down by one factor, so
  // the page stays within the limit at any size; the reader's place is a
  // block and an offset into it, which the scale leaves exact.
  fitScrollRange() {
    const total = expected(0, this.queue.length);
    this.gapScale = total > FIT_PX ? FIT_PX / total : 1;
  }

  // Whether the background has shown every block that it is to show.
  backgroundDone() {
    return !this.measuresAll || this.frontier >= this.queue.length;
  }

  // Whether this is still the document on screen, and wanted.
  live() {
    return this.ctx.current() && this.root.isConnected;
  }

  showAll() {
    this.shown.fill(1);
    this.seen.fill(1);
    this.hidden = 0;
    this.frontier = this.queue.length;
  }

  runStart(i) {
    while (i > 0 && !this.shown[i - 1]) i--;
    return i;
  }

  runEnd(i) {
    while (i < this.queue.length && !this.shown[i]) i++;
    return i;
  }

  // What stands at index i on screen: the block, or the gap of its run.
  boxAt(i) {
    return this.shown[i] ? this.queue[i] : this.gaps.get(this.runStart(i));
  }

  placeGaps(from, to) {
    for (let i = from; i < to;) {
      if (this.shown[i]) { i++; continue; }
      const end = Math.min(this.runEnd(i), to);
      this.gaps.get(i)?.remove();
      const gap = document.createElement('div');
      gap.className = GAP;
      gap.setAttribute('aria-hidden', 'true');
      gap.style.height = `${Math.round(this.span(i, end))}px`;
      this.root.insertBefore(gap, gapPlace(this, i));
      this.gaps.set(i, gap);
      i = end;
    }
  }

  prepare(i) {
    for (const fn of preparers) {
      const block = this.queue[i];
      const replacement = fn(block, this.ctx);
      if (!replacement || replacement === block) continue;
      this.indexOfBlock.delete(block);
      this.queue[i] = replacement;
      this.indexOfBlock.set(replacement, i);
    }
  }

  // Prepares every block not shown yet, for whatever reads or shows the whole
  // document at once (find, print).
  prepareAll() {
    for (let i = 0; i < this.queue.length; i++) if (!this.shown[i]) this.prepare(i);
  }

  // Shows blocks [from, to), splitting the gaps they stood in.
  showRange(from, to) {
    const { shown, gaps, queue } = this;
    from = Math.max(0, from);
    to = Math.min(queue.length, to);
    if (from >= to) return;
    const first = shown[from] ? from : this.runStart(from);
    const last = shown[to - 1] ? to : this.runEnd(to - 1);
    for (let i = first; i < last; i++) {
      const gap = gaps.get(i);
      if (gap) { gap.remove(); gaps.delete(i); }
    }
    for (let i = from; i < to; i++) {
      if (shown[i]) continue;
      this.prepare(i);
      shown[i] = 1;
      this.seen[i] = 1;
      queue[i].classList.add(SHOWN);
      this.hidden--;
    }
    attachShown(this, from, to, last);
    this.advanceFrontier();
    this.whenShown();
    if (this.hidden === 0) {
      if (!this.folds) this.allShown();
      return;
    }
    this.placeGaps(first, last);
  }

  // Hides the shown blocks `list` (in order) behind gaps of their run.
  hideBlocks(list) {
    const { gaps } = this;
    for (const i of list) {
      this.shown[i] = 0;
      this.queue[i].classList.remove(SHOWN);
      this.hidden++;
      detach(this, i);
    }
    // A run now merges with the gaps right after its folded blocks.
    for (const i of list) {
      const gap = gaps.get(i + 1);
      if (gap) { gap.remove(); gaps.delete(i + 1); }
    }
    for (let k = 0; k < list.length;) {
      const first = this.runStart(list[k]);
      const last = this.runEnd(list[k]);
      gaps.get(first)?.remove();
      gaps.delete(first);
      this.placeGaps(first, last);
      while (k < list.length && list[k] < last) k++;
    }
  }

  nextSeen(i) {
    while (i < this.queue.length && !this.seen[i]) i++;
    return i;
  }

  advanceFrontier() {
    while (this.frontier < this.queue.length && this.seen[this.frontier]) this.frontier++;
  }

  // The folded blocks are to be measured again (a new width, type size or wrapping).
  unsee() {
    for (let i = 0; i < this.queue.length; i++) if (!this.shown[i]) this.seen[i] = 0;
    this.frontier = 0;
    this.advanceFrontier();
  }

  // Once everything is shown the marks go; no rule matches them without
  // PARTIAL, so taking them off restyles nothing.
  allShown() {
    this.root.classList.remove(PARTIAL);
    for (const block of this.queue) block.classList.remove(SHOWN);
    this.removeGaps();
  }

  removeGaps() {
    for (const gap of this.gaps.values()) gap.remove();
    this.gaps.clear();
  }
}
