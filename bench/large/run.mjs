// Opening documents near the size limit in the real program, under its own
// Xvfb session (tests/e2e/harness.mjs): for each document, the time from the
// launch to its first screen (the opening heading and first section drawn in
// the window), to the end of the render, and the peak PSS of the whole process
// tree (program, web, network and sandbox processes) until then, sampled every
// 250 ms. Times are also printed as ratios to the reference run in the same
// script: a 1 MiB document of the same kind.
//
//   node bench/large/run.mjs [MiB=63] [kinds=readme,diagrams] [limit seconds=240]
import { desktop, waitFor } from '../../tests/e2e/harness.mjs';
import { bigDocument } from '../../tests/e2e/big-doc.mjs';
import { treePss, context } from '../lib/process-tree.mjs';

const MIB = 1024 * 1024;
const [mib = '63', kinds = 'readme,diagrams', limit = '240'] = process.argv.slice(2);
const LIMIT_MS = Number(limit) * 1000;

async function open(kind, bytes) {
  const t = context(`bench-large-${kind}-${bytes}`);
  const d = await desktop(t, { files: { 'doc.md': bigDocument(bytes, { diagram: kind === 'diagrams', maths: kind === 'diagrams' }) } });
  let peak = 0;
  let peakBy = {};
  let program = null;
  const start = Date.now();
  const sampler = setInterval(() => {
    if (!program) return;
    const now = treePss(program);
    if (now.total > peak) { peak = now.total; peakBy = now.byName; }
  }, 250);
  try {
    const drv = await d.driver([d.path('doc.md')]);
    program = drv.proc.pid;
    const result = { firstScreen: null, rendered: null };
    await waitFor(() => drv.eval(() => {
      const h2 = document.querySelector('#doc h2');
      return !!h2 && h2.getBoundingClientRect().top < innerHeight;
    }), { timeout: LIMIT_MS, interval: 250, what: 'first screen' });
    result.firstScreen = Date.now() - start;
    await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''),
      { timeout: Math.max(1000, LIMIT_MS - (Date.now() - start)), interval: 250, what: 'render end' })
      .then(() => { result.rendered = Date.now() - start; }, () => {});
    result.steps = await drv.eval(() => import(new URL('js/pipeline.js', location.href).href).then((m) => m.renderSteps)).catch(() => null);
    result.crashed = /the web process (crashed|ended)/.test(drv.proc.output);
    return { ...result, peak, peakBy };
  } catch (e) {
    return { error: e.message.split('\n')[0], peak, peakBy };
  } finally {
    clearInterval(sampler);
    await t.done();
  }
}

const fmt = (ms) => (ms == null ? '—' : `${(ms / 1000).toFixed(1)} s`);
for (const kind of kinds.split(',')) {
  const ref = await open(kind, MIB);
  const big = await open(kind, Number(mib) * MIB);
  const ratio = (a, b) => (a && b ? (a / b).toFixed(1) : '—');
  console.log(`${kind} ${mib} MiB: first screen ${fmt(big.firstScreen)} (${ratio(big.firstScreen, ref.firstScreen)}× the 1 MiB run's ${fmt(ref.firstScreen)}),`
    + ` render end ${fmt(big.rendered)}, peak PSS ${(big.peak / 2 ** 30).toFixed(2)} GiB (1 MiB: ${(ref.peak / 2 ** 30).toFixed(2)} GiB)`
    + `${big.crashed ? ', WEB PROCESS CRASHED' : ''}${big.error ? `, ${big.error}` : ''}`
    + `${ref.error ? `; the 1 MiB run: ${ref.error}` : ''}`);
  if (big.steps) console.log(`  steps (ms): ${JSON.stringify(big.steps)}`);
  const gib = Object.entries(big.peakBy || {}).map(([name, bytes]) => `${name} ${(bytes / 2 ** 30).toFixed(2)}`);
  console.log(`  at the peak (GiB): ${gib.join(', ')}`);
}
