// A contents list of ten thousand entries: only the entries near the column's
// view are in the page, each at its own row, and yet every entry can be
// reached by the scroll bar, the arrows and the document's own moves, and a
// click on one far down lands the document there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, contentsEntry, contentsSize } from './doc-helpers.mjs';
import { entryInColumn } from './contents-view.mjs';

const shared = useBrowser();

const COUNT = 10000;
const isSub = (i) => i % 10 === 5;
const DOC = Array.from({ length: COUNT }, (_, i) => `${isSub(i) ? '###' : '##'} Part ${i}\n\ntext ${i}\n`).join('\n');
const MOST_LISTED = 200;

async function openDoc() {
  const reader = await openBrowserDoc(shared.browser, shared.server, DOC, { viewport: { width: 1200, height: 800 } });
  await waitInPage(reader.page, (n) => Number(document.querySelector('#toc li')?.getAttribute('aria-setsize')) === n, COUNT, 15000);
  return reader;
}

// Every entry in the page: its place in the whole, text, level and row.
const listed = (page) => page.evaluate(() => {
  const toc = document.querySelector('#toc');
  const row = parseFloat(getComputedStyle(toc).getPropertyValue('--toc-row'));
  return {
    row,
    height: toc.querySelector('ul').getBoundingClientRect().height,
    entries: [...toc.querySelectorAll('li')].map((li) => ({
      at: Number(li.getAttribute('aria-posinset')) - 1,
      text: li.textContent,
      sub: li.classList.contains('lv3'),
      rowOk: Math.abs(li.offsetTop - (Number(li.getAttribute('aria-posinset')) - 1) * row) < 0.5
        && Math.abs(li.getBoundingClientRect().height - row) < 0.5,
    })),
  };
});

function assertListed(got, around, what) {
  assert.ok(got.entries.length <= MOST_LISTED, `${what}: ${got.entries.length} entries in the page`);
  assert.ok(Math.abs(got.height - COUNT * got.row) < 1, `${what}: the list spans every row (${got.height} px)`);
  for (const e of got.entries) {
    assert.deepEqual(e, { at: e.at, text: `Part ${e.at}`, sub: isSub(e.at), rowOk: true }, `${what}: entry ${e.at}`);
  }
  const at = new Set(got.entries.map((e) => e.at));
  for (let i = Math.max(0, around - 10); i < Math.min(COUNT, around + 10); i++) assert.ok(at.has(i), `${what}: entry ${i} is listed`);
  const sorted = got.entries.map((e) => e.at);
  assert.deepEqual(sorted, [...sorted].sort((a, b) => a - b), `${what}: the entries stand in order`);
}

const activeEntry = (page) => page.evaluate(() => {
  const toc = document.querySelector('#toc');
  const active = [...toc.querySelectorAll('a.active')];
  const r = active[0]?.getBoundingClientRect();
  const c = toc.getBoundingClientRect();
  return {
    active: active.map((a) => a.textContent),
    current: active.map((a) => a.getAttribute('aria-current')),
    inColumn: Boolean(r && r.top >= c.top && r.bottom <= c.bottom),
  };
});

test('ten thousand entries: only those near the column\'s view are in the page, and a click on entry 9000 lands the document there', async () => {
  const { page, errors } = await openDoc();
  assertListed(await listed(page), 0, 'at the open');
  assert.equal(await contentsSize(page), COUNT);

  const entry = await contentsEntry(page, 9000);
  assertListed(await listed(page), 9000, 'scrolled to entry 9000');
  await page.click(entry);
  await waitInPage(page, () => {
    const r = document.getElementById('h-9000-Part-9000').getBoundingClientRect();
    return r.height > 0 && Math.abs(r.top - 72) < 2;
  }, undefined, 15000);
  await waitInPage(page, () => document.querySelector('#toc a.active')?.textContent === 'Part 9000');
  assert.deepEqual(await activeEntry(page), { active: ['Part 9000'], current: ['location'], inColumn: true });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'h-9000-Part-9000');
  const y = await page.evaluate(() => scrollY);
  await page.keyboard.press('PageDown');
  await waitInPage(page, (from) => scrollY > from + 300, y);
  // Not printed.
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.evaluate(() => document.querySelector('#toc').getClientRects().length), 0);
  await page.emulateMedia({ media: 'screen' });
  assert.deepEqual(errors, []);
});

test('End brings the last entry into the column\'s view; the arrows reach any entry and the focus stays on one scrolled out of view', async () => {
  const { page } = await openDoc();
  await page.click('#doc p');
  await page.keyboard.press('End');
  // The end of the page: the last heading above the reading line is one of
  // the last screen's.
  await waitInPage(page, () => scrollY >= document.documentElement.scrollHeight - innerHeight - 1
    && Number(document.querySelector('#toc a.active')?.textContent.slice(5)) > 9950, undefined, 15000);
  await waitInPage(page, entryInColumn, '#toc a.active');
  const { active: [last] } = await activeEntry(page);
  assertListed(await listed(page), Number(last.slice(5)), 'at the end');

  const focusedEntry = () => page.evaluate(() => {
    const toc = document.querySelector('#toc');
    const el = document.activeElement;
    const r = el.getBoundingClientRect();
    const c = toc.getBoundingClientRect();
    return { text: toc.contains(el) ? el.textContent : null, inColumn: r.top >= c.top && r.bottom <= c.bottom };
  });
  await page.focus('#btn-print');
  await page.keyboard.press('Tab');
  assert.deepEqual(await focusedEntry(), { text: last, inColumn: true }, 'Tab reaches the active entry');
  for (const [key, text] of [['Home', 'Part 0'], ['ArrowDown', 'Part 1'], ['End', 'Part 9999'], ['ArrowUp', 'Part 9998'], ['ArrowDown', 'Part 9999'], ['ArrowDown', 'Part 9999']]) {
    await page.keyboard.press(key);
    await waitInPage(page, (want) => document.activeElement.textContent === want, text);
    assert.deepEqual(await focusedEntry(), { text, inColumn: true }, key);
  }
  await page.keyboard.press('ArrowUp');
  // The column scrolled back to its start: the focused entry stays, and the
  // next arrow goes on from it.
  await contentsEntry(page, 0);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Part 9998');
  assertListed(await listed(page), 0, 'scrolled back to the start');
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, () => document.activeElement.textContent === 'Part 9997');
  assert.deepEqual(await focusedEntry(), { text: 'Part 9997', inColumn: true });
  // Enter follows the entry the arrows reached.
  for (const key of ['Home', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
  await waitInPage(page, () => Math.abs(document.getElementById('h-2-Part-2').getBoundingClientRect().top - 72) < 2, undefined, 15000);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'h-2-Part-2');
});
