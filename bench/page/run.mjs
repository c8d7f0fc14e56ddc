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
//   TALLOWEN_BIN=… [TALLOWEN_PAGE_DIR=src] [RUNS=5] node bench/page/run.mjs [units...]   (default: 1 10)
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

// Runs in the page: each pipeline step on its own, then a whole re-render under
// a heartbeat. Module paths are relative to the page.
async function profileInPage() {
  const load = (m) => import(new URL(`js/${m}.js`, location.href).href);
  const [P, C, T, I, S, H] = await Promise.all(['pipeline', 'code', 'toc', 'images', 'state', 'host'].map(load));
  const steps = {};
  let t = performance.now();
  const lap = (k) => { const n = performance.now(); steps[k] = Math.round(n - t); t = n; };
  const bytes = await H.invoke('read_md', { path: S.state.path }); lap('read_md');
  P.decode(bytes); lap('decode');
  const html = await P.toHtml(); lap('render_md');
  document.querySelector('#doc').innerHTML = html; lap('set #doc');
  C.enhanceCode(); lap('enhanceCode');
  P.renderMath(); lap('KaTeX');
  T.buildToc(); lap('buildToc');
  await P.renderMermaid(); lap('Mermaid');
  await I.inlineImages(); lap('inlineImages');
  P.updateMeta(0); lap('updateMeta');
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); lap('layout+paint');

  let last = performance.now();
  let stall = 0;
  const beat = setInterval(() => { const n = performance.now(); stall = Math.max(stall, n - last); last = n; }, 20);
  const start = performance.now();
  await P.render();
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const whole = performance.now() - start;
  await new Promise((r) => setTimeout(r, 60));
  clearInterval(beat);
  return { steps, whole: Math.round(whole), stall: Math.round(stall), htmlBytes: html.length };
}

async function profile(file) {
  return withDesktop('bench-page-profile', async (d) => {
    const drv = await d.driver([file], { env: PAGE_ENV });
    await waitFor(() => metaOf(drv), { timeout: LONG, interval: 50, what: 'the render' });
    await drv.request('POST', '/timeouts', { script: LONG });
    return drv.eval(profileInPage);
  });
}

async function benchOne(units) {
  const file = documentFor(units);
  const runs = [];
  const empties = [];
  for (let i = 0; i < RUNS; i++) {
    empties.push((await coldStart(null)).visible);
    try {
      runs.push(await coldStart(file));
    } catch (e) {
      // A run that never finishes is a result too: say so and stop this size.
      console.log(`\n== ${units} MB document: run ${i + 1} failed: ${e.message}`);
      return;
    }
  }
  const ref = median(empties);
  const visible = median(runs.map((r) => r.visible));
  const drawn = median(runs.map((r) => r.drawn));
  const header = median(runs.map((r) => r.header));
  console.log(`\n== ${units} MB document, median of ${RUNS} cold starts`);
  console.log(`   empty window visible (reference): ${sec(ref)}`);
  console.log(`   window visible:  ${sec(visible)}  (${(visible / ref).toFixed(2)}× the empty window)`);
  console.log(`   document drawn:  ${sec(drawn)}  (${(drawn / ref).toFixed(2)}×)`);
  console.log(`   header render time: ${sec(header)}   runs: ${runs.map((r) => sec(r.header)).join(', ')}`);
  const p = await profile(file);
  const total = Object.values(p.steps).reduce((a, b) => a + b, 0);
  console.log(`   profile (one run, steps timed one by one; render_md HTML ${(p.htmlBytes / 1e6).toFixed(1)} MB):`);
  for (const [step, ms] of Object.entries(p.steps).sort((a, b) => b[1] - a[1])) {
    console.log(`     ${step.padEnd(14)} ${String(ms).padStart(7)} ms  ${((100 * ms) / total).toFixed(0).padStart(3)}%`);
  }
  console.log(`   whole re-render ${sec(p.whole)}; longest main-thread stall ${sec(p.stall)}`);
}

for (const units of (process.argv.length > 2 ? process.argv.slice(2) : ['1', '10']).map(Number)) {
  await benchOne(units);
}
