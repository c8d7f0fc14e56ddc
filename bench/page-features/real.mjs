// The page feature benchmark inside the real program (WebKitGTK), driven through
// WebKitWebDriver under the end-to-end harness's private X display; clicks are
// real X mouse clicks (xdotool). Same figures and references as run.mjs, minus
// the long-task watch, which WebKit does not offer.
//   TALLOWEN_BIN=… [TALLOWEN_PAGE_DIR=src] node bench/page-features/real.mjs [units...]
import { settledRender, allShown } from './in-page.mjs';
import { desktop, waitFor, TITLE_SUFFIX } from '../../tests/e2e/harness.mjs';
import { measure, documentFor } from './measure.mjs';

const RUNS = Number(process.env.RUNS) || 5;
const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

// The harness tears a desktop down through a test context; this stands in for one.
function context(name) {
  const after = [];
  return { t: { name, after: (fn) => after.push(fn) }, teardown: async () => { for (const fn of after.reverse()) await fn(); } };
}

async function benchOne(units) {
  const file = documentFor(units);
  const { t, teardown } = context(`bench-page-features-${units}`);
  try {
    const d = await desktop(t);
    const started = Date.now();
    const drv = await d.driver([file], { env: PAGE_ENV });
    const name = file.split('/').pop();
    const id = await d.waitForTitle(name + TITLE_SUFFIX, { timeout: 300000 });
    const run = (fn, arg) => (arg === undefined ? drv.eval(fn) : drv.eval(fn, arg));
    await waitFor(() => run(() => document.querySelector('#meta').textContent), { timeout: 300000, what: 'the render' });
    const meta = await run(() => document.querySelector('#meta').textContent);
    console.log(`\n== real program (WebKitGTK), ${units} MB document; shown after ${((Date.now() - started) / 1000).toFixed(1)} s; header: ${meta}`);
    await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
    const info = (await d.x('xwininfo', ['-id', id])).stdout;
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
    const origin = { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y') };
    await measure({
      run,
      click: async (at, shift) => {
        const args = ['mousemove', '--sync', String(Math.round(origin.x + at.x)), String(Math.round(origin.y + at.y))];
        await d.x('xdotool', shift ? [...args, 'keydown', 'shift', 'click', '1', 'keyup', 'shift'] : [...args, 'click', '1']);
      },
      runs: units > 3 ? 3 : RUNS,
      rerender: async () => {
        await run(settledRender);
        await waitFor(() => run(allShown), { timeout: 900000, interval: 500, what: 'every block shown' });
      },
    });
  } finally {
    await teardown();
  }
}

const units = process.argv.slice(2).map(Number).filter(Boolean);
for (const u of units.length ? units : [1, 10]) await benchOne(u);
