// Host benchmark: cold start to a visible window with the sample drawn, a later
// launch's hand-over, read_md bytes to the page, a small command's round trip,
// and the memory of the program and its web processes.
//
//   node bench/host/run.mjs [runs]      (default 5; needs build/release)
//
// Every figure comes with a reference measured in the same run, so that the
// ratio, not the machine, is what to compare between runs.
import { spawn } from 'node:child_process';
import { readFile, readdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, BIN, ROOT, TITLE_SUFFIX } from '../../tests/e2e/harness.mjs';

const RUNS = Number(process.argv[2] || 5);
const SAMPLE = join(ROOT, 'docs', 'sample.md');
const MB = 1024 * 1024;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

// A stand-in for node:test's context: the harness registers its teardown here.
function context(name) {
  const cleanups = [];
  return { t: { name: `bench-${name}`, after: (fn) => cleanups.push(fn) }, done: async () => { for (const f of cleanups.reverse()) await f(); } };
}

// Wall time of a command until it exits.
function timed(cmd, args, env) {
  return new Promise((ok, fail) => {
    const t0 = performance.now();
    const p = spawn(cmd, args, { env, stdio: 'ignore' });
    p.on('exit', (code) => (code === 0 ? ok(performance.now() - t0) : fail(new Error(`${cmd} exited ${code}`))));
  });
}

// Resident memory of a process and all its descendants, by command name.
async function rssTree(rootPid) {
  const procs = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = await readFile(`/proc/${entry}/status`, 'utf8');
      const field = (k) => (new RegExp(`^${k}:\\s+(\\S+)`, 'm').exec(status) || [])[1];
      procs.set(Number(entry), { name: field('Name'), ppid: Number(field('PPid')), rssKb: Number(field('VmRSS') || 0) });
    } catch { /* gone */ }
  }
  const out = {};
  const visit = (pid) => {
    const p = procs.get(pid);
    if (!p) return;
    out[p.name] = (out[p.name] || 0) + p.rssKb;
    for (const [child, c] of procs) if (c.ppid === pid) visit(child);
  };
  visit(rootPid);
  return out;
}

async function coldStart() {
  const starts = [];
  const handovers = [];
  const xdotool = [];
  let rss = null;
  for (let i = 0; i < RUNS; ++i) {
    const { t, done } = context('start');
    const d = await desktop(t, { files: { 'b.md': '# B\n' } });
    try {
      // Reference: xdotool's own cost of finding a window that already exists.
      const title = 'sample.md' + TITLE_SUFFIX;
      const t0 = performance.now();
      const app = d.launch([SAMPLE]);
      await timed('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], d.env);
      starts.push(performance.now() - t0);
      xdotool.push(await timed('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], d.env));
      handovers.push(await timed(BIN, [d.path('b.md')], d.env));
      await d.waitForTitle('b.md' + TITLE_SUFFIX);
      if (i === RUNS - 1) rss = await rssTree(app.pid);
    } finally {
      await done();
    }
  }
  return { start: median(starts), xdotool: median(xdotool), handover: median(handovers), rss };
}

async function bridge() {
  const { t, done } = context('bridge');
  const big = Buffer.alloc(10 * MB, 0x61);
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'big.md': big } });
  try {
    const drv = await d.driver([d.path('a.md')]);
    return await drv.eval(async (path, runs) => {
      const H = window.__HOST__;
      const med = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      const read = [];
      const copy = [];
      let length = 0;
      for (let i = 0; i < runs; ++i) {
        let t0 = performance.now();
        const bytes = await H.invoke('read_md', { path });
        read.push(performance.now() - t0);
        length = bytes.length;
        // Reference: copying the same bytes once inside the page.
        t0 = performance.now();
        bytes.slice().length;
        copy.push(performance.now() - t0);
      }
      // The page's clock is coarse (1 ms): time many calls together.
      let t0 = performance.now();
      for (let i = 0; i < 500; ++i) await H.invoke('cli_file');
      const trip = (performance.now() - t0) / 500;
      // Reference for the round trip: a timer turn of the page's event loop.
      t0 = performance.now();
      for (let i = 0; i < 100; ++i) await new Promise((ok) => setTimeout(ok, 0));
      return { read: med(read), copy: med(copy), length, trip, timer: (performance.now() - t0) / 100 };
    }, d.path('big.md'), RUNS);
  } finally {
    await done();
  }
}

const start = await coldStart();
const b = await bridge();
const mbps = (b.length / MB) / (b.read / 1000);
const rssMb = Object.fromEntries(Object.entries(start.rss || {}).map(([k, v]) => [k, +(v / 1024).toFixed(1)]));
const totalRss = Object.values(rssMb).reduce((a, b) => a + b, 0);

console.log(`runs: ${RUNS} (medians)`);
console.log(`cold start to the sample drawn and visible: ${ms(start.start)}  (xdotool finding a shown window: ${ms(start.xdotool)}, ratio ${(start.start / start.xdotool).toFixed(1)}x)`);
console.log(`later launch hand-over (process start to exit): ${ms(start.handover)}  (ratio to cold start ${(start.handover / start.start).toFixed(2)})`);
console.log(`read_md 10 MB to a Uint8Array in the page: ${ms(b.read)} = ${mbps.toFixed(0)} MB/s (target >= 200)  (in-page copy of the same bytes: ${ms(b.copy)}, ratio ${(b.read / b.copy).toFixed(1)}x)`);
console.log(`small command round trip (cli_file): ${(b.trip * 1000).toFixed(0)} us  (a setTimeout(0) turn: ${(b.timer * 1000).toFixed(0)} us, ratio ${(b.trip / b.timer).toFixed(1)}x)`);
console.log(`RSS after the sample and one hand-over, MB: ${JSON.stringify(rssMb)}  total ${totalRss.toFixed(1)} MB`);
await rm(join(ROOT, 'tests', 'e2e', '.artifacts', 'bench-start'), { recursive: true, force: true });
await rm(join(ROOT, 'tests', 'e2e', '.artifacts', 'bench-bridge'), { recursive: true, force: true });
