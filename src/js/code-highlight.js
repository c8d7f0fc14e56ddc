// Colouring the code of a render that was left plain: the blocks near the view
// first, a slice at a time, standing aside while the reader is busy. The work
// belongs to its render (render-context.js) and stops once a newer one begins.
import { nextTask, SLICE_MS, readerBusy, readerIdle } from './tasks.js';
import { renderOnScreen } from './render-context.js';
import { docContains } from './doc-blocks.js';

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function esc(s) {
  return String(s).replace(/[&<>"]/g, (c) => ESCAPES[c]);
}

export function knownLanguage(lang) {
  const hl = window.hljs;
  return Boolean(hl && lang && hl.getLanguage(lang));
}

export function highlighted(text, lang) {
  const hl = window.hljs;
  if (!knownLanguage(lang)) return esc(text);
  try {
    return hl.highlight(text, { language: lang, ignoreIllegals: true }).value;
  } catch {
    return esc(text);
  }
}

// The code work of one render: `owed`, the highlighting still owed to its
// blocks (null when none is); `waiting`, blocks holding find hits, which wait
// for the find to close (colouring them would take the hits' marks out of the
// code); `mayStart`, whether highlighting starts as soon as more is owed;
// `budget`, the characters of code still highlighted at once, and `unbuilt`,
// the blocks whose code is built only when shown (code.js).
export function newCodeWork(ctx) {
  return { ctx, owed: null, waiting: [], mayStart: false, budget: 0, unbuilt: new WeakSet() };
}

function highlightOne(work, job, entry) {
  if (entry.done) return;
  entry.done = true;
  if (job.observer) job.observer.unobserve(entry.block);
  if (entry.code.querySelector('mark')) {
    work.waiting.push(entry);
    return;
  }
  entry.code.innerHTML = highlighted(entry.text, entry.lang);
}

// The next block to colour, those near the view first; with nearOnly,
// undefined once none is near (null: none is owed at all).
function nextOwed(job, nearOnly = false) {
  for (const entry of job.near) {
    job.near.delete(entry);
    if (!entry.done) return entry;
  }
  while (job.cursor < job.entries.length && job.entries[job.cursor].done) job.cursor++;
  const entry = job.entries[job.cursor] || null;
  return entry && nearOnly ? undefined : entry;
}

function settle(work, job) {
  if (job.observer) job.observer.disconnect();
  if (work.owed === job) work.owed = null;
  job.resolve();
}

async function highlightLater(work, job) {
  const wanted = () => work.owed === job && work.ctx.current();
  while (wanted()) {
    await nextTask();
    // Blocks far from the view wait while the reader is busy; one that comes
    // near meanwhile does not.
    await readerIdle(() => job.near.size > 0);
    if (!wanted()) return;
    const started = performance.now();
    do {
      const entry = nextOwed(job, readerBusy());
      if (entry === undefined) break;
      if (!entry) { settle(work, job); return; }
      highlightOne(work, job, entry);
    } while (performance.now() - started < SLICE_MS);
  }
}

function oweMore(job, entries) {
  for (const entry of entries) {
    job.entries.push(entry);
    job.byBlock.set(entry.block, entry);
    if (job.observer) job.observer.observe(entry.block);
  }
}

// Adds blocks shown plain ({ block, code, text, lang, done }) to what work owes.
export function owe(work, entries) {
  if (!entries.length) return;
  if (work.owed) { oweMore(work.owed, entries); return; }
  let resolve;
  const done = new Promise((r) => { resolve = r; });
  const job = { entries: [], cursor: 0, near: new Set(), observer: null, byBlock: new Map(), done, resolve, started: false };
  if (typeof IntersectionObserver === 'function') {
    job.observer = new IntersectionObserver((seen) => {
      for (const e of seen) if (e.isIntersecting) job.near.add(job.byBlock.get(e.target));
    }, { rootMargin: '100% 0px' });
  }
  work.owed = job;
  oweMore(job, entries);
  if (work.mayStart) startWork(work);
}

// Starts highlighting what the render left plain, once its document is on
// screen, so that the slices do not delay the render itself.
export function startWork(work) {
  work.mayStart = true;
  const job = work.owed;
  if (job && !job.started) {
    job.started = true;
    highlightLater(work, job);
  }
}

// Drops what work still owes (a newer enhancement replaces its blocks).
export function dropWork(work) {
  work.waiting = [];
  if (work.owed) settle(work, work.owed);
}

// Highlights every block work still owes, now.
export function finishWork(work) {
  const job = work.owed;
  if (!job) return;
  for (let entry = nextOwed(job); entry; entry = nextOwed(job)) highlightOne(work, job, entry);
  settle(work, job);
}

// Highlights, from the next task on, the blocks of the document on screen
// that waited for a find.
export function resumeHighlighting() {
  const work = renderOnScreen()?.code;
  if (!work) return;
  const entries = work.waiting.filter((entry) => docContains(entry.code));
  work.waiting = [];
  for (const entry of entries) entry.done = false;
  owe(work, entries);
}
