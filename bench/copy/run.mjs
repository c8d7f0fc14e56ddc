// The whole-document copy of a long document in the real program, under its
// own Xvfb session (tests/e2e/harness.mjs), driven by real keys: Ctrl+A then
// Ctrl+C until the clipboard (read back with xclip) ends with the document's
// last words. For each size: the PSS of each process once the program is idle
// before the copy, the peak of each during the copy (sampled every 100 ms; the
// tree's peak summed at one instant, and each process's own peak), the time
// to the text on the clipboard and the clipboard's size and digest. Each
// figure is printed with its ratio to the reference run of a 1 MiB document in
// the same script.
// Run it pinned, as a reader's two cores: taskset -c 11,12 node bench/copy/run.mjs 65500
// (the largest size under the document limit: see ../lib/keys-doc.mjs).
//
//   [TALLOWEN_PAGE_DIR=DIR/src] node bench/copy/run.mjs [KILOBYTES=10240] [idle limit seconds=120]
import { execFileSync } from 'node:child_process';
import { desktop, waitFor } from '../../tests/e2e/harness.mjs';
import { click } from '../../tests/e2e/pointer.mjs';
import { treePss, context } from '../lib/process-tree.mjs';
import { NEEDLE, documentOf, key, clipboardEnd } from '../lib/keys-doc.mjs';

const [sizes = '10240', limit = '120'] = process.argv.slice(2);
const LIMIT_MS = Number(limit) * 1000;
// Its size and digest, the same before and after a change to the copy.
const clipboardSum = async (d) => (await d.x('sh', ['-c', 'f=$(mktemp) && xclip -o -selection clipboard >"$f"; echo "$(wc -c <"$f") bytes, md5 $(md5sum <"$f" | cut -c1-12)"; rm -f "$f"'], { allowFail: true })).stdout.trim();

// The CPU time (s) of the tree's processes, for the wait until it is idle.
function cpuOf(root) {
  let cpu = 0;
  const pending = [root];
  const all = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,times=']).toString().trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number));
  while (pending.length) {
    const pid = pending.pop();
    for (const [p, pp, t] of all) {
      if (p === pid) cpu += t;
      if (pp === pid) pending.push(p);
    }
  }
  return cpu;
}

async function untilIdle(root, start) {
  const samples = [];
  while (Date.now() - start < LIMIT_MS) {
    samples.push({ at: Date.now(), cpu: cpuOf(root) });
    const old = samples.find((s) => s.at >= Date.now() - 5200);
    const now = samples.at(-1);
    if (old && now.at - old.at >= 5000 && (now.cpu - old.cpu) / ((now.at - old.at) / 1000) < 0.02) return;
    await new Promise((ok) => { setTimeout(ok, 250); });
  }
}

async function run(kilobytes) {
  const t = context(`bench-copy-${kilobytes}`);
  const md = documentOf(kilobytes, 'bench-copy');
  const d = await desktop(t, { files: { 'doc.md': md } });
  const r = { kilobytes, peak: 0, peakBy: {}, own: {} };
  let root = null;
  const sampler = setInterval(() => {
    if (!root) return;
    const now = treePss(root);
    if (now.total > r.peak) { r.peak = now.total; r.peakBy = now.byName; }
    for (const [name, bytes] of Object.entries(now.byName)) r.own[name] = Math.max(r.own[name] ?? 0, bytes);
  }, 100);
  t.after(() => clearInterval(sampler));
  try {
    const start = Date.now();
    const pageDir = process.env.TALLOWEN_PAGE_DIR;
    const drv = await d.driver([d.path('doc.md')], { env: pageDir ? { TALLOWEN_PAGE_DIR: pageDir } : {} });
    const id = await d.waitForTitle('doc.md — Tallowen.md', { timeout: LIMIT_MS });
    await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { timeout: LIMIT_MS, interval: 250, what: 'the render' });
    await untilIdle(drv.proc.pid, start);
    r.rest = treePss(drv.proc.pid);
    await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
    await click(d, drv, id, '#doc > p');
    root = drv.proc.pid;
    r.peak = 0;
    r.own = {};
    const copyStart = Date.now();
    await key(d, 'ctrl+a', 'ctrl+c');
    await waitFor(async () => (await clipboardEnd(d)).includes(NEEDLE), { timeout: 180000, interval: 200, what: 'the text on the clipboard' });
    r.copy = Date.now() - copyStart;
    r.after = treePss(drv.proc.pid);
    root = null;
    r.got = await clipboardSum(d);
  } catch (e) {
    r.error = e.message.split('\n')[0];
  }
  await t.done();
  return r;
}

const mb = (b) => (b == null ? '—' : `${Math.round(b / 2 ** 20)} MB`);
const x = (a, b) => (a != null && b ? ` (${(a / b).toFixed(1)}×)` : '');
const by = (m) => Object.entries(m).sort((a, b) => b[1] - a[1]).map(([n, b]) => `${n} ${mb(b)}`).join(', ');
const ref = await run(1024);
for (const kb of [1024, ...sizes.split(',').map(Number)]) {
  const r = kb === 1024 ? ref : await run(kb);
  console.log(`${kb} KB: Ctrl+A Ctrl+C ${r.copy == null ? '—' : `${(r.copy / 1000).toFixed(2)} s`}${x(r.copy, ref.copy)},`
    + ` clipboard ${r.got}${r.error ? `; ${r.error}` : ''}`);
  console.log(`  PSS at rest ${mb(r.rest?.total)} (${by(r.rest?.byName ?? {})})`);
  console.log(`  peak PSS ${mb(r.peak)}${x(r.peak, ref.peak)} (${by(r.peakBy)}); each process's own peak: ${by(r.own)}`);
  console.log(`  PSS after ${mb(r.after?.total)} (${by(r.after?.byName ?? {})})`);
}
