// The hostile documents of the security review opened in the real program,
// under its own Xvfb session (tests/e2e/harness.mjs): for each, the time from
// the launch to the first screen (the window shows the document), to the end
// of the render, the longest the page's thread was held once the document
// was in the page (the longest gap of a 20 ms timer in the page: with the
// task that showed the first screen, and after it), and the peak PSS of
// all the program's processes. A run past 3 GiB or the time limit is stopped.
// Times are also printed as ratios to the reference run in the same script:
// a 1 MiB README-style document.
//
//   [TALLOWEN_PAGE_DIR=DIR/src] node bench/hostile/run.mjs [limit seconds=60] [binary] [name filter]
import { symlink } from 'node:fs/promises';
import { desktop, waitFor, BIN } from '../../tests/e2e/harness.mjs';
import { treePss, context } from '../lib/process-tree.mjs';
import { HOSTILE } from './documents.mjs';

const [limit = '60', bin = BIN, only = ''] = process.argv.slice(2);
const LIMIT_MS = Number(limit) * 1000;
const MEMORY_CAP = 3 * 2 ** 30;

// Installed in the page as soon as the session reaches it.
// `__longest`: the longest gap once the document is in the page, the task that
// put it there included; `__longestAfter`: only gaps that began with the
// document already in the page, after its first screen.
function watchTheThread() {
  if (window.__longest !== undefined) return true;
  window.__longest = 0;
  window.__longestAfter = 0;
  let last = performance.now();
  let shown = false;
  setInterval(() => {
    const now = performance.now();
    const there = Boolean(document.querySelector('#doc')?.childElementCount);
    if (there) window.__longest = Math.max(window.__longest, now - last - 20);
    if (there && shown) window.__longestAfter = Math.max(window.__longestAfter, now - last - 20);
    shown = there;
    last = now;
  }, 20);
  return true;
}

async function open(name) {
  const { files, links = [] } = HOSTILE[name]();
  const t = context(`bench-hostile-${name}`);
  const d = await desktop(t, { files });
  for (const [link, target] of links) await symlink(target, d.path(link));
  let peak = 0;
  let peakBy = {};
  let program = null;
  let capped = false;
  const start = Date.now();
  const sampler = setInterval(() => {
    if (!program) return;
    const now = treePss(program);
    if (now.total > peak) { peak = now.total; peakBy = now.byName; }
    if (peak > MEMORY_CAP && !capped) {
      capped = true;
      try { process.kill(program, 'SIGKILL'); } catch { /* gone */ }
    }
  }, 200);
  const result = { firstScreen: null, rendered: null, longest: null, longestAfter: null };
  // The page's thread may be held past any wait's deadline: the run ends at the limit regardless.
  let timer;
  const overTime = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(`not done in ${limit} s`)), LIMIT_MS); });
  try {
    await Promise.race([overTime, (async () => {
      // TALLOWEN_PAGE_DIR: another page (say main's src/) in the same program, for a before/after run.
      const pageDir = process.env.TALLOWEN_PAGE_DIR;
      const drv = await d.driver([d.path('doc.md')], { bin, env: pageDir ? { TALLOWEN_PAGE_DIR: pageDir } : {} });
      program = drv.proc.pid;
      const left = () => Math.max(500, LIMIT_MS - (Date.now() - start));
      await waitFor(() => drv.eval(watchTheThread), { timeout: left(), interval: 100, what: 'the page' });
      await waitFor(() => drv.eval(() => !document.body.classList.contains('is-empty')
        && [...document.querySelectorAll('#doc > *')].some((el) => el.getBoundingClientRect().top < innerHeight)),
      { timeout: left(), interval: 100, what: 'first screen' });
      result.firstScreen = Date.now() - start;
      await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { timeout: left(), interval: 200, what: 'render end' })
        .then(() => { result.rendered = Date.now() - start; }, () => {});
      // A second of reading after the render: drawing and typesetting may go on.
      await new Promise((ok) => setTimeout(ok, 1000));
      [result.longest, result.longestAfter] = await drv.eval(() => [window.__longest, window.__longestAfter]).catch(() => [null, null]);
    })()]);
  } catch (e) {
    result.error = capped ? 'over 3 GiB, stopped' : e.message.split('\n')[0];
  } finally {
    clearTimeout(timer);
    clearInterval(sampler);
    await t.done().catch(() => {});
  }
  return { ...result, peak, peakBy };
}

const s = (ms) => (ms == null ? '—' : `${(ms / 1000).toFixed(1)} s`);
const ratio = (a, b) => (a && b ? `${(a / b).toFixed(1)}×` : '—');
console.log('| document | first screen | × reference | render end | longest task | after the first screen | peak PSS |');
console.log('|---|---|---|---|---|---|---|');
let reference = null;
for (const name of Object.keys(HOSTILE)) {
  if (only && !name.includes(only) && !name.startsWith('reference')) continue;
  const r = await open(name);
  reference ??= r;
  const ms = (v) => (v == null ? '—' : `${Math.round(v)} ms`);
  console.log(`| ${name} | ${s(r.firstScreen)} | ${ratio(r.firstScreen, reference.firstScreen)} | ${s(r.rendered)} | ${ms(r.longest)} | ${ms(r.longestAfter)} `
    + `| ${(r.peak / 2 ** 30).toFixed(2)} GiB${r.error ? ` (${r.error})` : ''} |`);
  if (r.error) console.log(`  at the peak (GiB): ${Object.entries(r.peakBy).map(([n, b]) => `${n} ${(b / 2 ** 30).toFixed(2)}`).join(', ')}`);
}
