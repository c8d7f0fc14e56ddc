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
// with no space to break a line at) held the page for a third of a second.
// The least a slice shows grows with the document, so that a long one of cheap
// blocks is still shown in a few hundred slices.
const FIRST_SLICE = 16;
const leastSlice = (runs) => Math.max(1, Math.min(8, Math.ceil(runs.length / 500)));
let perSlice = FIRST_SLICE;
// A slice also stops before a block that would take its text past a bound,
// tuned the same way: the engine lays out a block the longer the more text it
// holds, and a run with no space to break a line at costs it far more than
// prose. A megabyte of ">" is blocks of 8,000 of them, each laid out in 75 ms:
// sixteen in the first slice held the page for 1.25 s.
const FIRST_SLICE_TEXT = 8 * 1024;
let textPerSlice = FIRST_SLICE_TEXT;

// The end of the slice from `from`, at most `to`, and the characters of text it takes.
function sliceEnd(runs, from, to) {
  const least = Math.min(to, from + leastSlice(runs));
  let text = 0;
  let end = from;
  for (; end < to; end++) {
    const more = runs.queue[end].textContent.length;
    if (end >= least && text + more > textPerSlice) break;
    text += more;
  }
  return { end, text };
}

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
  textPerSlice = FIRST_SLICE_TEXT;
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
    const { end, text } = sliceEnd(runs, from, Math.min(runs.nextSeen(from), from + perSlice));
    keepPlace(runs, () => {
      runs.showRange(from, end);
      foldFar(runs);
    });
    // Laid out here, so that the time taken is the slice's own: left to the
    // frame, a slice of a megabyte of ">" measured 1 ms and the next ones grew
    // to 31 blocks, a second of layout.
    void runs.root.offsetHeight;
    const took = Math.max(1, performance.now() - started);
    textPerSlice = Math.max(1024, Math.min(2 * textPerSlice, Math.round((text * SLICE_MS) / took)));
    // Grows slowly: a run of cheap blocks must not make the next slice huge.
    // A slice also pays a style and layout pass over every block already
    // shown, yet longer slices showed a long document no sooner (the frames
    // between them set the pace) while a key pressed during one waited longer.
    perSlice = Math.max(leastSlice(runs), Math.min(2 * perSlice, 1024, Math.round((perSlice * SLICE_MS) / took)));
  }
}
