// Showing the blocks around a place of a document shown in parts, enough of
// them to cover a given height.

// Shows blocks from index i on until they reach `px` below the top of block i.
export function fillFrom(runs, i, px) {
  const { queue } = runs;
  let step = runs.firstStep;
  let end = i;
  while (end < queue.length) {
    runs.showRange(end, end + step);
    end = Math.min(end + step, queue.length);
    step = Math.min(step * 2, 512);
    if (queue[end - 1].getBoundingClientRect().bottom - queue[i].getBoundingClientRect().top >= px) break;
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

// Shows block `at`, what comes before it as firstShownFor says, and three
// screens from it on.
export function showAround(runs, at) {
  runs.showRange(firstShownFor(runs, at), at);
  fillFrom(runs, at, 3 * window.innerHeight);
}
