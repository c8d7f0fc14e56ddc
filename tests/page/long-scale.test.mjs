// A document whose blocks are expected taller, together, than the engine lays
// out (2^25 px): the page stays within that limit, the reader's place stays
// exact, the keys reach the end, and the background lays nothing out to
// measure it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, fence } from './doc-helpers.mjs';

const shared = useBrowser();
const LIMIT = 2 ** 25;

// 9,000 code blocks of 200 lines: about 40 million px expected, 3.7 MB of text.
const TALL = Array.from({ length: 9000 }, (_, i) => fence('', `block ${i}\n${'x\n'.repeat(198)}end ${i}`)).join('\n');

const view = (page) => page.evaluate(() => {
  const R = window.__reveal.revealProgress();
  const html = document.documentElement;
  const gapInView = [...document.querySelectorAll('#doc > .gap')].some((g) => {
    const r = g.getBoundingClientRect();
    return r.bottom > 72 && r.top < innerHeight;
  });
  const last = document.querySelector('#doc').lastElementChild.getBoundingClientRect();
  return { ...R, height: html.scrollHeight, y: scrollY, max: html.scrollHeight - html.clientHeight, gapInView, lastBottom: last.bottom, lastHeight: last.height };
});

test('a document expected taller than the engine lays out stays within its limit, and its place, its end and its top are reached exactly', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, TALL, { viewport: { width: 1000, height: 700 } });
  await page.evaluate(async () => { window.__reveal = await import('/src/js/reveal.js'); });
  const start = await view(page);
  assert.ok(start.height < LIMIT, `the page is ${start.height} px, within ${LIMIT}`);
  assert.ok(start.gapScale < 1, `the gaps are scaled (${start.gapScale})`);
  assert.equal(await page.evaluate(() => window.__reveal.allRevealed()), true, 'no background pass lays every block out');

  // A place far down is restored to the pixel: a block and an offset, whatever the gaps stand for.
  const placed = await page.evaluate(() => Promise.all([import('/src/js/reading-place.js'), import('/src/js/state.js')]).then(([P, S]) => {
    P.restorePlace({ blockIndex: 6000, offset: 40, zoom: S.state.zoom });
    const line = parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop);
    const block = [...document.querySelectorAll('#doc > .codeblock, #doc > pre')].find((b) => b.textContent.includes('block 6000\n'));
    return { top: block.getBoundingClientRect().top - line, place: P.readingPlace() };
  }));
  assert.ok(Math.abs(placed.top + 40) <= 2, `block 6000 starts ${placed.top} px from the reading line`);
  assert.equal(placed.place.blockIndex, 6000);

  // End draws the last block; Home the first.
  await page.mouse.click(500, 400);
  await page.keyboard.press('End');
  // Drawn: the last block at the bottom and no stand-in left in the view (the
  // blocks above the last are shown a frame after it, once the jump is drawn).
  await waitInPage(page, () => {
    const last = document.querySelector('#doc').lastElementChild.getBoundingClientRect();
    const gapInView = [...document.querySelectorAll('#doc > .gap')].some((g) => {
      const r = g.getBoundingClientRect();
      return r.bottom > 72 && r.top < innerHeight;
    });
    return last.height > 0 && last.bottom > 0 && last.bottom <= document.documentElement.clientHeight + 1 && !gapInView;
  }, undefined, 15000);
  const end = await view(page);
  assert.equal(end.gapInView, false, 'the end is drawn');
  assert.ok(end.height < LIMIT, `at the end the page is ${end.height} px`);
  await page.keyboard.press('Home');
  await waitInPage(page, () => scrollY === 0 && document.querySelector('#doc').firstElementChild.getClientRects().length > 0, undefined, 15000);

  // Far blocks folded again: only the window's worth stays laid out.
  await waitInPage(page, () => window.__reveal.revealProgress().shown < 300, undefined, 15000);
});
