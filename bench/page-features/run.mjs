// Page feature benchmark in headless Chromium: enhanceCode, runFind (a query with
// 3000+ hits and a rare one), clearFind and the click-to-clipboard latency of a
// line copy, on the 1 MB and 10 MB documents. Every figure comes with a reference
// run in the same page and the ratio between them:
//   enhanceCode  vs highlight.js alone on the same code texts
//   runFind      vs a plain lower-cased textContent scan of #doc for the query
//   clearFind    vs the same textContent scan
//   line copy    vs a bare clipboard write from a click on a plain button
// Also the longest main-thread task seen in each phase.
//   node bench/page-features/run.mjs [units...]     (default: 1 10)
import { readFileSync } from 'node:fs';
import { startServer, launchBrowser, openReader, waitInPage } from '../../tests/page/harness.mjs';
import { fmt, settledRender, allShown } from './in-page.mjs';
import { measure, documentFor } from './measure.mjs';

const RUNS = 5;

// Long tasks since the last call, as the longest one in ms.
const takeLongest = (page) => page.evaluate(() => { const m = window.__longest || 0; window.__longest = 0; return m; });

async function load(browser, server, bytes) {
  const reader = await openReader(browser, server, {
    beforeLoad: (page) => page.addInitScript(() => {
      window.__longest = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration);
      }).observe({ type: 'longtask', buffered: true });
    }),
  });
  const { page } = reader;
  await waitInPage(page, () => document.querySelector('#langs button'));
  await page.setInputFiles('#file', { name: 'bench.md', mimeType: 'text/markdown', buffer: bytes });
  await waitInPage(page, () => document.querySelector('#meta').textContent, undefined, 300000);
  return reader;
}

async function benchOne(browser, server, units) {
  const bytes = readFileSync(documentFor(units));
  const mb = (bytes.length / 1e6).toFixed(1);
  const t0 = Date.now();
  const reader = await load(browser, server, bytes);
  const { page } = reader;
  const meta = await page.textContent('#meta');
  console.log(`\n== Chromium, ${mb} MB document; loaded in ${((Date.now() - t0) / 1000).toFixed(1)} s; header: ${meta}`);
  console.log(`   longest task while loading and rendering: ${fmt(await takeLongest(page))}`);
  await measure({
    run: (fn, arg) => page.evaluate(fn, arg),
    click: (at, shift) => page.mouse.click(at.x, at.y, shift ? { modifiers: ['Shift'] } : undefined),
    runs: units > 3 ? 3 : RUNS,
    longest: () => takeLongest(page),
    rerender: async () => {
      await page.evaluate(settledRender);
      while (!(await page.evaluate(allShown))) await new Promise((ok) => setTimeout(ok, 500));
    },
  });
  await reader.close();
}

const units = process.argv.slice(2).map(Number).filter(Boolean);
const server = await startServer();
const browser = await launchBrowser();
try {
  for (const u of units.length ? units : [1, 10]) await benchOne(browser, server, u);
} finally {
  await browser.close();
  await server.close();
}
