// The background showing of a document shown in parts: a slice of blocks at a
// time, each laid out once (and so measured), folded again where far from the
// view, with the reader's input and view coming first.
import { nextTask, afterNextPaint, SLICE_MS, readerIdle } from './tasks.js';
import { keepPlace } from './view-hold.js';
import { foldFar } from './folding.js';
import { fillView } from './view-fill.js';
import { scrollRested } from './scroll-rest.js';

// Blocks per slice, tuned from how long the last slice took; each document
// starts small. A slice of 32 blocks of a megabyte of "[" (each a kilobyte
// with no space to break a line at) held the page for a third of a second,
// and slices of a megabyte of ">" (each block 128 quotes deep) for one. The
// least a slice shows grows with the document, so that a long one of cheap
// blocks is still shown in a few hundred slices.
const FIRST_SLICE = 16;
const leastSlice = (runs) => Math.max(1, Math.min(8, Math.ceil(runs.length / 500)));
let perSlice = FIRST_SLICE;

export function sliceSize() {
  return perSlice;
}

export async function pump(runs) {
  runs.pumping = true;
  try {
    await showInBackground(runs);
  } finally {
    runs.pumping = false;
  }
}

async function showInBackground(runs) {
  // What is shown at once goes on screen first; the first slice would hold
  // that frame back by its own length.
  perSlice = FIRST_SLICE;
  await afterNextPaint();
  while (runs.live() && runs.frontier < runs.length) {
    await nextTask();
    // What comes into view is shown on scroll (fillView): the rest can wait.
    await readerIdle();
    await scrollRested();
    if (!runs.live() || runs.frontier >= runs.length) return;
    const started = performance.now();
    fillView(runs);
    const from = runs.frontier;
    keepPlace(runs, () => {
      runs.showRange(from, Math.min(runs.nextSeen(from), from + perSlice));
      foldFar(runs);
    });
    const took = Math.max(1, performance.now() - started);
    // Grows slowly: a run of cheap blocks must not make the next slice huge.
    // A slice also pays a style and layout pass over every block already
    // shown, yet longer slices showed a long document no sooner (the frames
    // between them set the pace) while a key pressed during one waited longer.
    perSlice = Math.max(leastSlice(runs), Math.min(2 * perSlice, 1024, Math.round((perSlice * SLICE_MS) / took)));
  }
}
