// A README as packages ship it: its hand-written contents links land on their
// headings, and its alert is a callout, in the real program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';
import { click } from './pointer.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

// Where the element's top is in the view.
const topOf = (drv, selector) => drv.eval((sel) => document.querySelector(sel).getBoundingClientRect().top, selector);

test('a click on a contents link of a README brings its heading to the top of the view', async (t) => {
  const readme = await readFile(join(ROOT, 'tests', 'e2e', 'fixtures', 'readme.md'), 'utf8');
  const d = await desktop(t, { files: { 'README.md': readme } });
  const drv = await d.driver([d.path('README.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('README.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
  // The view takes script scrolls only a moment after the window maps.
  await waitFor(() => drv.eval(() => {
    window.scrollTo({ top: 1, behavior: 'instant' });
    const moved = window.scrollY === 1;
    window.scrollTo({ top: 0, behavior: 'instant' });
    return moved;
  }), { what: 'the view to scroll' });

  assert.equal(await drv.eval(() => document.querySelectorAll('#doc div.alert.alert-warning > p.alert-title').length), 1,
    'the alert is a callout');

  for (const [href, heading] of [['#usage--options', '#doc h2:nth-of-type(3)'], ['#configure-in-depth', '#doc h3']]) {
    await drv.eval(() => window.scrollTo({ top: 0, behavior: 'instant' }));
    await click(d, drv, id, `#doc a[href="${href}"]`);
    let top = null;
    await waitFor(async () => Math.abs((top = await topOf(drv, heading)) - 72) < 2,
      { what: `${href}: the heading 72 px below the top`, interval: 100, timeout: 10000 })
      .catch((e) => { throw new Error(`${e.message}; it is at ${top}`); });
  }
});
