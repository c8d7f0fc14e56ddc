// The reader's place: the block at the top of the view (below the header) and
// how far into it the view is. Refresh, zoom, a window resize, the wrap switch,
// a theme or a language change and the background's own showing and folding
// keep that block at that offset (the zoom scales the offset), in documents
// that fold and in those that do not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, DOC_PATH, contentsEntry } from './doc-helpers.mjs';
import { sectionsMarkdown } from './sections.mjs';

const shared = useBrowser();

// How far below the reading line the section's heading is to start.
const INTO = 30;
const READING_LINE = 72;

async function allShown(page) {
  await page.evaluate(async () => {
    window.__reveal = await import('/src/js/reveal.js');
    // The document's headings, shown or kept out of #doc.
    const { docBlocks } = await import('/src/js/doc-blocks.js');
    window.__headings = () => docBlocks().filter((b) => b.localName === 'h2');
  });
  await waitInPage(page, () => window.__reveal.allRevealed(), undefined, 90000);
}

const headingTop = (page, n) => page.evaluate((k) => {
  const r = window.__headings()[k - 1].getBoundingClientRect();
  return r.height > 0 ? r.top : null;
}, n);

// Waits until the page has come to rest: the background done and the heading
// at the same place over a few frames; answers where it is.
async function restingTop(page, n) {
  await allShown(page);
  let top = await headingTop(page, n);
  for (let still = 0; still < 4;) {
    await page.evaluate(() => new Promise((r) => { requestAnimationFrame(() => requestAnimationFrame(r)); }));
    const now = await headingTop(page, n);
    still = now === top ? still + 1 : 0;
    top = now;
  }
  return top;
}

const zoomNow = (page) => page.evaluate(() => import('/src/js/state.js').then((S) => S.state.zoom));
const metaChange = async (page, act) => {
  const before = await page.textContent('#meta');
  await act();
  await waitInPage(page, (old) => document.querySelector('#meta').textContent !== old, before, 30000);
};

// Each change, and where it leaves the heading that started INTO pixels above
// the reading line, given the type size before and after.
const CHANGES = [
  ['zoom in four times', (page) => page.keyboard.press('Control+=').then(() => page.keyboard.press('Control+=')).then(() => page.keyboard.press('Control+=')).then(() => page.keyboard.press('Control+='))],
  ['zoom out four times', (page) => page.keyboard.press('Control+-').then(() => page.keyboard.press('Control+-')).then(() => page.keyboard.press('Control+-')).then(() => page.keyboard.press('Control+-'))],
  ['a narrow window', (page) => page.setViewportSize({ width: 700, height: 820 })],
  ['a wide window', (page) => page.setViewportSize({ width: 1400, height: 900 })],
  ['a small window', (page) => page.setViewportSize({ width: 900, height: 700 })],
  ['the window as it was', (page) => page.setViewportSize({ width: 1100, height: 820 })],
  ['wrapping on', (page) => page.$eval('#btn-wrap', (b) => b.click())],
  ['wrapping off', (page) => page.$eval('#btn-wrap', (b) => b.click())],
  ['another language', (page) => page.$eval('#langs button:not(.on)', (b) => b.click())],
  ['a theme change', (page) => page.$eval('#btn-theme', (b) => b.click())],
  ['a refresh after an edit far below', (page) => metaChange(page, async () => {
    await page.evaluate((path) => { window.__fakeHost.files[path] += '\n\nOne more paragraph at the end.\n'; }, DOC_PATH);
    await page.$eval('#filebar-refresh', (b) => b.click());
  })],
];

for (const [what, sections, at] of [['a long document that folds', 700, 400], ['a document shown whole', 120, 60]]) {
  test(`${what}: every change keeps the block at the top of the view at its offset`, async () => {
    const { page } = await openHostDoc(shared.browser, shared.server, sectionsMarkdown(sections));
    await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
    await allShown(page);
    await page.click(await contentsEntry(page, at - 1));
    await waitInPage(page, (k) => {
      const r = window.__headings()[k - 1].getBoundingClientRect();
      return r.height > 0 && Math.abs(r.top - 72) < 2;
    }, at, 15000);
    await page.evaluate((by) => window.scrollBy(0, by), INTO);
    const start = await restingTop(page, at);
    assert.ok(Math.abs(start - (READING_LINE - INTO)) < 2, `the heading starts ${INTO} px above the reading line (${start})`);
    const zoomAtStart = await zoomNow(page);
    for (const [change, act] of CHANGES) {
      await act(page);
      const top = await restingTop(page, at);
      const want = READING_LINE - INTO * ((await zoomNow(page)) / zoomAtStart);
      assert.ok(top !== null && Math.abs(top - want) <= 2, `after ${change}, the heading is at ${top}, not at ${want}`);
    }
  });
}

test('End in a long document that folds stays at the end while the blocks there are shown and measured', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, sectionsMarkdown(700));
  await page.mouse.click(900, 400);
  await page.keyboard.press('End');
  await allShown(page);
  // At the end, and still there three frames on: a change made between two
  // frames is answered before the next is painted.
  const atEnd = `(() => {
    const html = document.documentElement;
    const last = document.querySelector('#doc').lastElementChild.getBoundingClientRect();
    return html.scrollHeight - html.clientHeight - scrollY <= 2 && last.bottom > 0 && last.bottom <= html.clientHeight;
  })()`;
  await waitInPage(page, `new Promise((done) => {
    let frames = 0;
    const check = () => { frames = ${atEnd} ? frames + 1 : 0; if (frames >= 3) done(true); else requestAnimationFrame(check); };
    requestAnimationFrame(check);
  })`, undefined, 15000);
  const gap = await page.evaluate(() => document.documentElement.scrollHeight - document.documentElement.clientHeight - scrollY);
  assert.ok(gap <= 2, `${gap} px left below the view`);
});
