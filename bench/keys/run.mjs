// A long document in the real program, driven by real keys (xdotool) under
// its own Xvfb session (tests/e2e/harness.mjs), the clipboard read back with
// xclip. For each size: the first screen after the launch, when the CPU of the
// whole process tree goes idle (under 2 % of a core for 5 s), its PSS then, at
// 60 s and 120 s after the launch (left alone) and at the end, Ctrl+End to
// the last paragraph in view, End, PageDown, the wheel and a contents click each to its target drawn in view (no gap left in the
// view), a find of a word that occurs once (near the end) to its count (from
// Ctrl+F, and from the last key typed), and Ctrl+A, Ctrl+C to the whole text
// on the clipboard, with the peak PSS meanwhile; and the peak PSS of
// everything before the copy. Then the longest main-thread task, and the
// longest time between two drawn frames, during a theme change (the button
// clicked), one back with a diagram in view, a zoom in (Ctrl+=), a refresh after the file changed (the file
// bar's button), Ctrl+A and an open of a copy of the document in the same
// window: a page timer and an animation-frame loop put in by the test hooks
// report the gaps. Each figure is printed with its ratio to the reference run
// of a 1 MB document in the same script.
// Run it pinned, as a reader's two cores: taskset -c 11,12 node bench/keys/run.mjs
//
//   [TALLOWEN_PAGE_DIR=DIR/src] [BENCH_TRIES=5] node bench/keys/run.mjs [KILOBYTES=2048,10240] [idle limit seconds=120]
import { readFileSync, appendFileSync } from 'node:fs';
import { desktop, waitFor } from '../../tests/e2e/harness.mjs';
import { processTable, descendants } from '../../tests/e2e/procs.mjs';
import { click } from '../../tests/e2e/pointer.mjs';
import { contentsEntry, contentsSize } from '../../tests/e2e/contents.mjs';
import { NEEDLE, documentOf, key, clipboardEnd } from '../lib/keys-doc.mjs';

const [sizes = '2048,10240', limit = '120'] = process.argv.slice(2);
// How many times Ctrl+End and a contents click are timed (BENCH_TRIES).
const TRIES = Math.max(1, Number(process.env.BENCH_TRIES) || 1);
const LIMIT_MS = Number(limit) * 1000;
const TICK = 100; // clock ticks per second in /proc/*/stat

const tree = (root) => [root, ...descendants(processTable(), root)];

// Summed PSS (bytes) and CPU time (seconds) of the process tree.
function usage(root) {
  let pss = 0;
  let cpu = 0;
  for (const pid of tree(root)) {
    try {
      pss += 1024 * Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
      const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ').at(-1).split(' ');
      cpu += (Number(f[11]) + Number(f[12])) / TICK;
    } catch { /* gone */ }
  }
  return { pss, cpu };
}

function context(name) {
  const after = [];
  return { name, after: (fn) => after.push(fn), done: async () => { for (const fn of after.reverse()) await fn(); } };
}

// The view shows blocks only: no stand-in for blocks not shown yet reaches into it.
const drawnInView = () => [...document.querySelectorAll('#doc > .gap')].every((gap) => {
  const r = gap.getBoundingClientRect();
  return r.bottom <= 72 || r.top >= innerHeight;
});
const lastInView = () => {
  const last = document.querySelector('#doc').lastElementChild;
  const rect = last && last.getBoundingClientRect();
  return Boolean(rect && rect.height > 0 && rect.bottom <= document.documentElement.clientHeight + 1 && rect.bottom > 0);
};
const viewWait = (drv, check, what, arg) => waitFor(() => drv.eval(check, arg), { timeout: 60000, interval: 20, what });

async function timed(what, fn) {
  const start = Date.now();
  try {
    await fn();
    return Date.now() - start;
  } catch (e) {
    console.log(`  ${what}: ${e.message.split('\n')[0]}`);
    return null;
  }
}

// The page's main thread as the reader feels it: the longest gap between two
// runs of a zero timer (a task that long held everything back) and between
// two animation frames (no picture for that long). Read and restarted by
// tasksSince.
const watchTasks = (drv) => drv.eval(() => {
  const w = { task: 0, frame: 0 };
  window.__benchTasks = w;
  let lastTask = performance.now();
  let lastFrame = lastTask;
  const tick = () => { const now = performance.now(); w.task = Math.max(w.task, now - lastTask); lastTask = now; setTimeout(tick, 0); };
  const frame = () => { const now = performance.now(); w.frame = Math.max(w.frame, now - lastFrame); lastFrame = now; requestAnimationFrame(frame); };
  setTimeout(tick, 0);
  requestAnimationFrame(frame);
});
const tasksSince = (drv) => drv.eval(() => {
  const w = window.__benchTasks;
  const got = { task: Math.round(w.task), frame: Math.round(w.frame) };
  w.task = 0;
  w.frame = 0;
  return got;
});
const settle = (ms) => new Promise((ok) => { setTimeout(ok, ms); });
const meta = (drv) => drv.eval(() => document.querySelector('#meta').textContent);

// Each change, done as a reader does it, and what says it is over.
const CHANGES = [
  ['theme', async (d, drv, id) => {
    await click(d, drv, id, '#btn-theme');
    await waitFor(() => drv.eval(() => document.documentElement.dataset.theme === 'dark'), { timeout: 60000, what: 'the dark theme' });
  }],
  // Back to the light theme with a diagram in view, drawn: it is drawn again in
  // the new theme's colours, which is over once its drawing has changed.
  ['theme, a diagram in view', async (d, drv, id) => {
    const old = await drv.eval(() => drawingText(document.querySelector('#doc .mermaid')));
    await click(d, drv, id, '#btn-theme');
    await waitFor(() => drv.eval((was) => document.documentElement.dataset.theme === 'light'
      && drawingText(document.querySelector('#doc .mermaid')) !== was, old), { timeout: 60000, what: 'the diagram redrawn' });
  }, async (d, drv) => {
    // Off the theme button, which the pointer was left on: a move to where it
    // already is never ends.
    await d.x('xdotool', ['mousemove', '0', '0']);
    await drv.eval(() => {
      // The drawing, in the diagram's shadow root or (an older page) among its children.
      window.drawingText = (box) => (box ? (box.shadowRoot ?? box).querySelector('svg')?.outerHTML ?? '' : '');
      // The first diagram, which a long document may keep out of #doc until shown.
      const box = window.__pageModules['js/doc-blocks.js'].docQueryAll('.mermaid')[0];
      window.__pageModules['js/reveal.js'].revealThrough(box);
      box.scrollIntoView({ block: 'center', behavior: 'instant' });
    });
    await waitFor(() => drv.eval(() => {
      const box = document.querySelector('#doc .mermaid');
      const r = box?.getBoundingClientRect();
      return drawingText(box) !== '' && r.top > 0 && r.bottom < innerHeight;
    }), { timeout: 60000, what: 'the diagram drawn in view' });
  }],
  ['zoom', async (d, drv) => {
    const before = await drv.eval(() => getComputedStyle(document.documentElement).getPropertyValue('--base'));
    await key(d, 'ctrl+equal');
    await waitFor(async () => (await drv.eval(() => getComputedStyle(document.documentElement).getPropertyValue('--base'))) !== before, { timeout: 60000, what: 'the zoom' });
  }],
  ['refresh', async (d, drv, id) => {
    appendFileSync(d.path('doc.md'), '\nOne more line at the end.\n');
    await waitFor(() => drv.eval(() => !document.querySelector('#filebar').hidden), { timeout: 60000, what: 'the file bar' });
    const before = await meta(drv);
    await click(d, drv, id, '#filebar-refresh');
    await waitFor(async () => (await meta(drv)) !== before, { timeout: 120000, what: 'the refreshed document' });
  }],
  ['Ctrl+A', async (d, drv, id) => {
    await click(d, drv, id, '#doc > p');
    await key(d, 'ctrl+a');
  }],
  ['open', async (d, drv) => {
    const before = await meta(drv);
    await drv.eval((path) => { window.__pageModules['js/opening.js'].openPath(path); }, d.path('copy.md'));
    await waitFor(async () => (await meta(drv)) !== before, { timeout: 120000, what: 'the opened copy' });
  }],
];

async function run(kilobytes) {
  const t = context(`bench-keys-${kilobytes}`);
  const md = documentOf(kilobytes);
  const d = await desktop(t, { files: { 'doc.md': md, 'copy.md': md } });
  const r = { kilobytes };
  let peak = 0;
  let root = null;
  const sampler = setInterval(() => { if (root) peak = Math.max(peak, usage(root).pss); }, 250);
  try {
    const start = Date.now();
    // TALLOWEN_PAGE_DIR: another page (say main's src/) in the same program, for a before/after run.
    const pageDir = process.env.TALLOWEN_PAGE_DIR;
    const drv = await d.driver([d.path('doc.md')], { env: pageDir ? { TALLOWEN_PAGE_DIR: pageDir } : {} });
    root = drv.proc.pid;
    const id = await d.waitForTitle('doc.md — Tallowen.md', { timeout: LIMIT_MS });
    await waitFor(() => drv.eval(() => { const h = document.querySelector('#doc h2'); return !!h && h.getBoundingClientRect().top < innerHeight; }),
      { timeout: LIMIT_MS, interval: 50, what: 'first screen' });
    r.firstScreen = Date.now() - start;
    // Idle: the tree's CPU time grows by under 2 % of a core over 5 s.
    const samples = [];
    r.idle = null;
    while (Date.now() - start < LIMIT_MS) {
      samples.push({ at: Date.now(), cpu: usage(root).cpu });
      const old = samples.find((s) => s.at >= Date.now() - 5200);
      const now = samples.at(-1);
      if (old && now.at - old.at >= 5000 && (now.cpu - old.cpu) / ((now.at - old.at) / 1000) < 0.02) { r.idle = old.at - start; break; }
      await new Promise((ok) => { setTimeout(ok, 250); });
    }
    r.pssIdle = usage(root).pss;
    // Left alone: its PSS a minute and two minutes after the launch (or at the
    // limit), which must not rise.
    const sampleAt = async (ms) => {
      const wait = start + Math.min(ms, LIMIT_MS) - Date.now();
      if (wait > 0) await new Promise((ok) => { setTimeout(ok, wait); });
      return usage(root).pss;
    };
    r.pss60 = await sampleAt(60000);
    r.pss120 = await sampleAt(120000);
    await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
    // A real click in the text: keys go where the pointer was pressed last.
    await click(d, drv, id, '#doc > p');
    const toTop = async () => {
      await key(d, 'ctrl+Home');
      await viewWait(drv, () => scrollY === 0, 'the top');
    };
    r.ctrlEndTries = [];
    for (let i = 0; i < TRIES; i++) {
      if (i) await toTop();
      r.ctrlEndTries.push(await timed('Ctrl+End', async () => {
        await key(d, 'ctrl+End');
        await viewWait(drv, lastInView, 'the end in view');
      }));
    }
    [r.ctrlEnd] = r.ctrlEndTries;
    await toTop();
    r.end = await timed('End', async () => {
      await key(d, 'End');
      await viewWait(drv, lastInView, 'the end in view');
    });
    await toTop();
    r.pageDown = await timed('PageDown', async () => {
      await key(d, 'Next');
      await viewWait(drv, new Function(`return scrollY > 300 && (${drawnInView})()`), 'the next screen drawn');
    });
    const yBefore = await drv.eval(() => scrollY);
    r.wheel = await timed('wheel', async () => {
      await d.x('xdotool', ['click', '--repeat', '5', '--delay', '20', '5']);
      await viewWait(drv, new Function('y', `return scrollY > y + 100 && (${drawnInView})()`), 'the wheel\'s screen drawn', yBefore);
    });
    // An entry three quarters down the contents; more tries go to others
    // spread over it. The column is scrolled to each first, as by its scroll bar.
    r.contentsTries = [];
    const size = await contentsSize(drv);
    for (let i = 0; i < TRIES && size; i++) {
      const at = i === 0 ? 0.75 : (i - 0.5) / TRIES;
      const selector = await contentsEntry(drv, Math.floor(size * at));
      const entry = await drv.eval((sel) => document.querySelector(sel).getAttribute('href'), selector);
      await settle(1000);
      // Each entry is clicked where the last one was (scrolled to the column's
      // middle): the pointer leaves first, or the move to it never reports.
      await d.x('xdotool', ['mousemove', '0', '0']);
      r.contentsTries.push(await timed('contents click', async () => {
        await click(d, drv, id, selector);
        await viewWait(drv, new Function('href', `const h = document.getElementById(decodeURIComponent(href.slice(1)));
          const top = h && h.getBoundingClientRect().top;
          return top != null && top >= 0 && top < innerHeight && (${drawnInView})();`), 'the heading drawn in view', entry);
      }));
    }
    [r.contents] = r.contentsTries;
    r.peakMoves = peak;
    r.find = await timed('find', async () => {
      await key(d, 'ctrl+f');
      await d.x('xdotool', ['type', '--delay', '0', NEEDLE]);
      const typed = Date.now();
      await waitFor(() => drv.eval(() => document.querySelector('#find-count').textContent === '1/1'), { timeout: 60000, interval: 20, what: 'the count' });
      r.findAfterTyping = Date.now() - typed;
    });
    await key(d, 'Escape');
    await drv.eval(() => { getSelection().removeAllRanges(); document.activeElement?.blur(); });
    peak = 0;
    r.copy = await timed('Ctrl+A, Ctrl+C', async () => {
      await key(d, 'ctrl+a', 'ctrl+c');
      await waitFor(async () => (await clipboardEnd(d)).includes(NEEDLE), { timeout: 180000, interval: 200, what: 'the text on the clipboard' });
    });
    r.copyPeak = peak;
    r.pssEnd = usage(root).pss;
    await key(d, 'Escape');
    await watchTasks(drv);
    r.tasks = {};
    for (const [name, change, before] of CHANGES) {
      if (before) await before(d, drv);
      await settle(3000);
      await tasksSince(drv);
      const ok = await timed(name, () => change(d, drv, id));
      await settle(2000);
      r.tasks[name] = ok == null ? null : await tasksSince(drv);
    }
  } catch (e) {
    r.error = e.message.split('\n')[0];
  } finally {
    clearInterval(sampler);
    await t.done();
  }
  return r;
}

const s = (ms) => (ms == null ? '—' : `${(ms / 1000).toFixed(2)} s`);
const mb = (b) => (b == null ? '—' : `${Math.round(b / 2 ** 20)} MB`);
const x = (a, b) => (a != null && b ? ` (${(a / b).toFixed(1)}×)` : '');
const ref = await run(1024);
for (const kb of [1024, ...sizes.split(',').map(Number)]) {
  const r = kb === 1024 ? ref : await run(kb);
  console.log(`${kb} KB: first screen ${s(r.firstScreen)}${x(r.firstScreen, ref.firstScreen)}, CPU idle at ${s(r.idle)}, PSS ${mb(r.pssIdle)} then, ${mb(r.pss60)} at 60 s, ${mb(r.pss120)} at 120 s, ${mb(r.pssEnd)} at the end;`
    + ` Ctrl+End ${s(r.ctrlEnd)}${x(r.ctrlEnd, ref.ctrlEnd)}, End ${s(r.end)}, PageDown ${s(r.pageDown)}, wheel ${s(r.wheel)},`
    + ` contents click ${s(r.contents)}, peak PSS so far ${mb(r.peakMoves)}; find ${s(r.find)}${x(r.find, ref.find)}`
    + ` (${s(r.findAfterTyping)}${x(r.findAfterTyping, ref.findAfterTyping)} after the last key),`
    + ` Ctrl+A Ctrl+C ${s(r.copy)}${x(r.copy, ref.copy)} (peak PSS ${mb(r.copyPeak)})${r.error ? `; ${r.error}` : ''}`);
  if (TRIES > 1) console.log(`  tries: Ctrl+End ${(r.ctrlEndTries || []).map(s).join(', ')}; contents click ${(r.contentsTries || []).map(s).join(', ')}`);
  const gaps = Object.entries(r.tasks || {}).map(([name, g]) => `${name} ${g ? `${g.task} ms / ${g.frame} ms` : '—'}`);
  if (gaps.length) console.log(`  longest task / frame gap: ${gaps.join(', ')}`);
}
