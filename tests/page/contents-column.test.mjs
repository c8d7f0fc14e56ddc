// After the page moves the reader (a contents entry, an anchor, a find hit),
// the keys move the document, not the contents column; and the column keeps
// the active entry in view as the reader moves, but not while the reader is
// scrolling the column.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, shownWhole } from './doc-helpers.mjs';

const shared = useBrowser();

// Sections enough for a contents column many times its height, and links to
// a heading by its anchor and by its element id.
const SECTIONS = 160;
const DOC = [
  'Go to [part 120](#part-120) or to [part 100](#h-100-Part-100).',
  ...Array.from({ length: SECTIONS }, (_, i) => `## Part ${i}\n\nWords of part ${i}. ${'More words to read here. '.repeat(12)}`),
].join('\n\n');

async function openDoc() {
  const reader = await openBrowserDoc(shared.browser, shared.server, DOC);
  await shownWhole(reader.page);
  return reader;
}

const view = (page) => page.evaluate(() => {
  const toc = document.querySelector('#toc');
  const active = toc.querySelector('a.active');
  const r = active?.getBoundingClientRect();
  const c = toc.getBoundingClientRect();
  return {
    y: Math.round(scrollY),
    max: document.documentElement.scrollHeight - innerHeight,
    column: Math.round(toc.scrollTop),
    active: active?.textContent ?? null,
    activeInColumn: Boolean(r && r.top >= c.top && r.bottom <= c.bottom),
    focusInDoc: document.querySelector('#doc').contains(document.activeElement),
  };
});

// Waits until the view has stopped moving for a while (the page scrolls
// smoothly, and a loaded machine draws few frames) and answers it.
async function settled(page) {
  const deadline = Date.now() + 10000;
  let last = await view(page);
  let since = Date.now();
  while (Date.now() - since < 300 && Date.now() < deadline) {
    const now = await view(page);
    if (now.y !== last.y) { last = now; since = Date.now(); }
  }
  return last;
}

async function expectKeysMoveDocument(page, what) {
  const start = await settled(page);
  assert.ok(start.focusInDoc, `${what}: the focus is in the document`);
  const moves = [
    ['PageDown', (a, b) => b.y > a.y + 300],
    ['ArrowDown', (a, b) => b.y > a.y],
    ['Space', (a, b) => b.y > a.y + 300],
    ['PageUp', (a, b) => b.y < a.y - 300],
    ['ArrowUp', (a, b) => b.y < a.y],
    ['End', (a, b) => b.y === b.max],
    ['Home', (a, b) => b.y === 0],
  ];
  let before = start;
  for (const [key, moved] of moves) {
    await page.keyboard.press(key);
    const deadline = Date.now() + 5000;
    let now = await view(page);
    while (!moved(before, now) && Date.now() < deadline) now = await view(page);
    assert.ok(moved(before, now), `${what}: ${key} did not move the document (${JSON.stringify(before)} → ${JSON.stringify(now)})`);
    before = await settled(page);
  }
}

test('after a contents click, the keys move the document, not the column', async () => {
  const { page } = await openDoc();
  await page.click('#toc a[href="#h-80-Part-80"]');
  await waitInPage(page, () => Math.abs(document.getElementById('h-80-Part-80').getBoundingClientRect().top - 72) < 2);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'h-80-Part-80');
  await expectKeysMoveDocument(page, 'contents click');
});

test('after an in-page anchor, by a heading anchor or an element id, the keys move the document', async () => {
  const { page } = await openDoc();
  for (const [href, target] of [['#part-120', 'h-120-Part-120'], ['#h-100-Part-100', 'h-100-Part-100']]) {
    await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; scrollTo(0, 0); document.documentElement.style.scrollBehavior = ''; });
    await page.click(`#doc a[href="${href}"]`);
    await waitInPage(page, (id) => document.getElementById(id).getBoundingClientRect().top < innerHeight, target);
    await expectKeysMoveDocument(page, href);
  }
});

test('after a find hit, closed with Escape, the keys move the document and the hit stays selected', async () => {
  const { page } = await openDoc();
  await page.keyboard.press('Control+f');
  await page.keyboard.type('Words of part 140.');
  await waitInPage(page, () => document.querySelector('#find-count').textContent === '1/1');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.querySelector('#findbar').hidden), true);
  assert.equal(await page.evaluate(() => getSelection().toString()), 'Words of part 140.');
  await expectKeysMoveDocument(page, 'find hit');
});

test('the active entry is kept in view in the column, unless the reader is scrolling the column', async () => {
  const { page } = await openDoc();
  await page.click('#doc p');
  await page.keyboard.press('End');
  await waitInPage(page, () => {
    const toc = document.querySelector('#toc');
    const r = toc.querySelector('a.active')?.getBoundingClientRect();
    const c = toc.getBoundingClientRect();
    return r && toc.scrollTop > 1000 && r.top >= c.top && r.bottom <= c.bottom;
  });
  await page.keyboard.press('Home');
  await waitInPage(page, () => document.querySelector('#toc').scrollTop === 0 && scrollY === 0);

  // The reader scrolls the column with the wheel; the document moving
  // meanwhile by itself (say, a glide still under way) leaves the column be.
  const toc = await page.$('#toc');
  const box = await toc.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, 900);
  await waitInPage(page, () => document.querySelector('#toc').scrollTop > 400);
  const column = await page.evaluate(() => document.querySelector('#toc').scrollTop);
  await page.evaluate(() => {
    document.documentElement.style.scrollBehavior = 'auto';
    document.getElementById('h-60-Part-60').scrollIntoView();
    document.documentElement.style.scrollBehavior = '';
  });
  await waitInPage(page, () => document.querySelector('#toc a.active')?.textContent === 'Part 60');
  await settled(page);
  assert.equal(await page.evaluate(() => document.querySelector('#toc').scrollTop), column, 'the column stays where the reader put it');

  // A key in the document turns the reader back to it: the column follows.
  await page.keyboard.press('ArrowDown');
  await waitInPage(page, () => {
    const r = document.querySelector('#toc a.active').getBoundingClientRect();
    const c = document.querySelector('#toc').getBoundingClientRect();
    return r.top >= c.top && r.bottom <= c.bottom;
  });
});
