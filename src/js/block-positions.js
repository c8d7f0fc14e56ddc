// Where the blocks of a document shown in parts stand in the view: measured
// for a block that is shown, expected (from the top of its run's gap) for one
// that is not.

// The first of count boxes in page order whose bottom reaches below viewport
// offset y, by bisection; `none` when no box does.
function firstReachingBelow(y, count, boxOf, none) {
  let lo = 0;
  let hi = count - 1;
  let found = none;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const box = boxOf(mid);
    if (box && box.getBoundingClientRect().bottom > y) { found = mid; hi = mid - 1; } else lo = mid + 1;
  }
  return found;
}

function indexAtViewY(runs, y) {
  return firstReachingBelow(y, runs.length, (i) => runs.boxAt(i), runs.length - 1);
}

// The block at viewport offset y; inside a gap, the block expected there.
export function blockAtViewY(runs, y) {
  const i = indexAtViewY(runs, y);
  if (runs.shown[i]) return i;
  const start = runs.runStart(i);
  const end = runs.runEnd(i);
  const gap = runs.gaps.get(start);
  if (!gap) return start;
  let offset = y - gap.getBoundingClientRect().top;
  for (let k = start; k < end; k++) {
    offset -= runs.heightIn(k);
    if (offset < 0) return k;
  }
  return end - 1;
}

// The top of block i in the view; where it is expected to be when it is not
// shown.
export function expectedTop(runs, i) {
  if (runs.shown[i]) return runs.queue[i].getBoundingClientRect().top;
  const start = runs.runStart(i);
  return runs.gaps.get(start).getBoundingClientRect().top + runs.span(start, i);
}

// The top of el in the view; for an element in a block not shown yet, where
// that block is expected to be. Null when el is not laid out for another reason.
export function topOfElement(runs, el) {
  const rects = el.getClientRects();
  if (rects.length) return rects[0].top;
  if (!runs || !runs.hidden) return null;
  const i = runs.indexOf(el) ?? -1;
  if (i < 0 || runs.shown[i]) return null;
  const start = runs.runStart(i);
  const gap = runs.gaps.get(start);
  return gap ? gap.getBoundingClientRect().top + runs.span(start, i) : null;
}

// The first gap reaching between view offsets top and bottom, with its first
// index and place; null when none does.
export function gapWithin(runs, top, bottom) {
  for (const [start, gap] of runs.gaps) {
    const r = gap.getBoundingClientRect();
    if (r.bottom > top && r.top < bottom) return { start, r };
  }
  return null;
}
