// Showing the blocks around a place of a document shown in parts, enough of
// them to cover a given height.

// How many more blocks to show for `left` px more, after `count` blocks
// covered `covered` px: as many as blocks of their mean height take. Each
// block shown may cost its code's colouring and its formulas, so overshooting
// by a doubling showed 24 blocks for a first screen of 10. Past blocks far
// smaller than the mean the steps still grow with the rounds, each of which
// lays the page out.
function stepFor(left, covered, count, step, round) {
  if (covered <= 0) return Math.min(step * 2, 512);
  return Math.min(Math.max(Math.ceil((left * count) / covered), 2 ** (round >> 1)), 512);
}

// Shows blocks from index i on until they reach `px` below the top of block i.
export function fillFrom(runs, i, px) {
  const { queue } = runs;
  let step = runs.firstStep;
  let end = i;
  for (let round = 0; end < queue.length; round++) {
    runs.showRange(end, end + step);
    end = Math.min(end + step, queue.length);
    const covered = queue[end - 1].getBoundingClientRect().bottom - queue[i].getBoundingClientRect().top;
    if (covered >= px) break;
    step = stepFor(px - covered, covered, end - i, step, round);
  }
}

// Shows the hidden blocks right before index end, last first, until they
// reach `px` above the bottom of block end - 1.
export function fillBack(runs, end, px) {
  const { queue, shown } = runs;
  let step = runs.firstStep;
  let from = end;
  while (from > 0 && !shown[from - 1]) {
    const next = Math.max(runs.runStart(from - 1), from - step);
    runs.showRange(next, from);
    from = next;
    step = Math.min(step * 2, 512);
    if (queue[end - 1].getBoundingClientRect().bottom - queue[from].getBoundingClientRect().top >= px) break;
  }
}

// Where the blocks shown around a place begin. Near the top of the document,
// everything above it is shown with it: few blocks, and the place is then as
// exact as it was taken; further down, blocks above stay in gaps.
const SHOWN_ABOVE_AT_ONCE = 600;

export function firstShownFor(runs, at) {
  return at <= SHOWN_ABOVE_AT_ONCE && !runs.heavy ? 0 : Math.max(0, at - 2);
}

// Shows block `at`, what comes before it as firstShownFor says, and `px`
// from it on: three screens unless told.
export function showAround(runs, at, px = 3 * window.innerHeight) {
  runs.showRange(firstShownFor(runs, at), at);
  fillFrom(runs, at, px);
}
