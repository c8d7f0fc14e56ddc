// Opening a realistic document in the real program (WebKitGTK): the 1 MB document
// of bench/page-features (200 code blocks, 50 formulas, 3 Mermaid diagrams,
// tables, English and Chinese prose) and its 10 MB repetition.
//
// Per size, median of RUNS cold starts, each on its own private X display:
//   visible  launch to the window being visible with the document's title
//   drawn    launch to the header's meta line being written (render finished)
//   header   the render time the header itself reports
// with a reference run: the same launch with no document (time to the empty
// window), so the ratio, not the machine, is what compares between runs.
// Then one profile per size: every step of the pipeline timed on its own, and
// the longest stall of the page's main thread during a full re-render (a 20 ms
// heartbeat's largest gap), which is how long the window cannot answer input.
//
//   TALLOWEN_BIN=… [TALLOWEN_PAGE_DIR=src] [RUNS=5] [COLD=0: profile only] node bench/page/run.mjs [units...]   (default: 1 10)
import { desktop, waitFor, TITLE_SUFFIX } from '../../tests/e2e/harness.mjs';
import { documentFor } from '../page-features/measure.mjs';

const RUNS = Number(process.env.RUNS) || 5;
const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};
const LONG = 600000;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sec = (ms) => `${(ms / 1000).toFixed(2)} s`;

// The harness tears a desktop down through a test context; this stands in for one.
function context(name) {
  const after = [];
  return { t: { name, after: (fn) => after.push(fn) }, teardown: async () => { for (const fn of after.reverse()) await fn(); } };
}

async function withDesktop(name, fn) {
  const { t, teardown } = context(name);
  try {
    return await fn(await desktop(t));
  } finally {
    await teardown();
  }
}

const metaOf = (drv) => drv.eval(() => document.querySelector('#meta').textContent);
const headerMs = (meta) => Number(/([\d,]+) ms$/.exec(meta)?.[1].replace(/,/g, '') ?? NaN);

// One cold start on a document (or none): the three times above.
async function coldStart(file) {
  return withDesktop('bench-page-open', async (d) => {
    const started = performance.now();
    const drv = await d.driver(file ? [file] : [], { env: PAGE_ENV });
    const title = file ? file.split('/').pop() + TITLE_SUFFIX : 'Tallowen.md';
    await d.waitForTitle(title, { timeout: LONG });
    const visible = performance.now() - started;
    if (!file) return { visible };
    await waitFor(() => metaOf(drv), { timeout: LONG, interval: 20, what: 'the render' });
    const drawn = performance.now() - started;
    return { visible, drawn, header: headerMs(await metaOf(drv)) };
  });
}

// Runs in the page: read_md on its own, then a whole re-render under a 20 ms
// heartbeat, with the render's own step times, the first paint after it, and
// the background work that follows (highlighting, showing the rest of a long
// document) until it is done. Module paths are relative to the page.
async function profileInPage() {
  const load = (m) => import(new URL(`js/${m}.js`, location.href).href);
  const [P, O, S, H] = await Promise.all(['pipeline', 'opening', 'state', 'host'].map(load));
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  let t = performance.now();
  const bytes = await H.readMd(S.state.path);
  const readMs = performance.now() - t;
  t = performance.now();
  O.decode(bytes);
  const decodeMs = performance.now() - t;

  let last = performance.now();
  let stall = 0;
  let stallAfter = 0;
  let rendered = false;
  const beat = setInterval(() => {
    const n = performance.now();
    if (rendered) stallAfter = Math.max(stallAfter, n - last); else stall = Math.max(stall, n - last);
    last = n;
  }, 20);
  const start = performance.now();
  await P.render();
  const renderMs = performance.now() - start;
  const steps = { read_md: readMs, decode: decodeMs, ...P.renderSteps };
  await frames();
  steps['first paint'] = performance.now() - start - renderMs;
  const drawn = performance.now() - start;
  rendered = true;
  window.__benchBeat = { beat, get stallAfter() { return stallAfter; } };
  for (const k of Object.keys(steps)) steps[k] = Math.round(steps[k]);
  return { steps, whole: Math.round(drawn), stall: Math.round(stall), htmlBytes: document.querySelector('#doc').innerHTML.length };
}

// Polled after the render: whether its background work (highlighting, showing
// the rest of a long document) is done, and the longest stall since.
async function backgroundInPage() {
  const load = (m) => import(new URL(`js/${m}.js`, location.href).href);
  const [C, R] = await Promise.all(['code', 'reveal'].map(load));
  let highlighted = false;
  C.highlightingDone().then(() => { highlighted = true; });
  await new Promise((r) => setTimeout(r, 0));
  return { highlighted, ...R.revealProgress(), stallAfter: Math.round(window.__benchBeat.stallAfter) };
}

async function profile(file) {
  return withDesktop('bench-page-profile', async (d) => {
    const drv = await d.driver([file], { env: PAGE_ENV });
    await waitFor(() => metaOf(drv), { timeout: LONG, interval: 50, what: 'the render' });
    await drv.request('POST', '/timeouts', { script: LONG });
    const p = await drv.eval(profileInPage);
    const started = performance.now();
    for (;;) {
      const b = await drv.eval(backgroundInPage);
      const at = performance.now() - started + p.whole;
      if (b.highlighted && p.highlighted === undefined) p.highlighted = Math.round(at);
      p.stallAfter = b.stallAfter;
      p.progress = b;
      if (b.seen >= b.total && p.revealed === undefined) p.revealed = Math.round(at);
      if (p.revealed !== undefined && p.highlighted !== undefined) break;
      if (performance.now() - started > LONG) break;
      await new Promise((ok) => setTimeout(ok, 200));
    }
    return p;
  });
}

async function benchOne(units) {
  const file = documentFor(units);
  const runs = [];
  const empties = [];
  for (let i = 0; i < RUNS && process.env.COLD !== '0'; i++) {
    empties.push((await coldStart(null)).visible);
    try {
      runs.push(await coldStart(file));
    } catch (e) {
      // A run that never finishes is a result too: say so and stop this size.
      console.log(`\n== ${units} MB document: run ${i + 1} failed: ${e.message}`);
      return;
    }
  }
  if (runs.length) printColdStarts(units, runs, empties);
  await printProfile(file);
}

function printColdStarts(units, runs, empties) {
  const ref = median(empties);
  const visible = median(runs.map((r) => r.visible));
  const drawn = median(runs.map((r) => r.drawn));
  const header = median(runs.map((r) => r.header));
  console.log(`\n== ${units} MB document, median of ${RUNS} cold starts`);
  console.log(`   empty window visible (reference): ${sec(ref)}`);
  console.log(`   window visible:  ${sec(visible)}  (${(visible / ref).toFixed(2)}× the empty window)`);
  console.log(`   document drawn:  ${sec(drawn)}  (${(drawn / ref).toFixed(2)}×)`);
  console.log(`   header render time: ${sec(header)}   runs: ${runs.map((r) => sec(r.header)).join(', ')}`);
}

async function printProfile(file) {
  const p = await profile(file);
  const total = Object.values(p.steps).reduce((a, b) => a + b, 0);
  console.log(`   profile (one re-render; #doc HTML ${(p.htmlBytes / 1e6).toFixed(1)} MB):`);
  for (const [step, ms] of Object.entries(p.steps).sort((a, b) => b[1] - a[1])) {
    console.log(`     ${step.padEnd(14)} ${String(ms).padStart(7)} ms  ${((100 * ms) / total).toFixed(0).padStart(3)}%`);
  }
  console.log(`   re-render drawn (first paint) ${sec(p.whole)}; code fully highlighted ${sec(p.highlighted ?? NaN)}; every block shown ${sec(p.revealed ?? NaN)} (${p.progress.shown}/${p.progress.total})`);
  console.log(`   longest main-thread stall: during the render ${sec(p.stall)}, in the background work after it ${sec(p.stallAfter)}`);
}

for (const units of (process.argv.length > 2 ? process.argv.slice(2) : ['1', '10']).map(Number)) {
  await benchOne(units);
}
