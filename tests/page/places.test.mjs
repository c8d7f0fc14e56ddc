// Coming back where the reader was: reopening a document returns to its block
// and offset, also in a new page on the same storage; a changed file returns
// to the heading the reader was under, or the top; a link's #fragment lands on
// its heading; the stored list stays bounded and is written at most once a second.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';

const A = '/docs/a.md';
const B = '/docs/b.md';
const shared = useBrowser();

const section = (title, n) => `## ${title}\n\n${Array.from({ length: n }, (_, i) => `${title} text ${i}`).join('\n\n')}\n\n`;
const DOC = `# Guide\n\n${section('Install', 30)}${section('Second part', 30)}${section('Usage', 30)}`;

async function open(files, { storage, path = A } = {}) {
  const r = await shared.open({ host: { files, answers: { cli_file: path } }, storage });
  await waitInPage(r.page, () => document.querySelector('#meta').textContent !== '');
  return r;
}

const openPath = (page, path, how) => page.evaluate(([p, h]) => import('/src/js/opening.js').then((m) => m.openPath(p, h)), [path, how]);
const scrollTo = (page, y) => page.evaluate((top) => window.scrollTo({ top, behavior: 'instant' }), y);
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tl-places') || '[]'));
// The block at the top of the view, below the header (the page's scroll
// padding), and how far it is scrolled past that line.
const place = (page) => page.evaluate(() => {
  const line = parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0;
  const blocks = [...document.querySelector('#doc').children];
  const i = blocks.findIndex((b) => b.getBoundingClientRect().bottom > line);
  return { index: i, offset: Math.round(line - blocks[i].getBoundingClientRect().top) || 0 };
});
const headingAtTop = (page) => page.evaluate(() => [...document.querySelectorAll('#doc h2')]
  .find((h) => Math.abs(h.getBoundingClientRect().top - 72) < 2)?.textContent ?? null);

test('a document opened again, in this page or after a restart, is back at its block and offset', async () => {
  const first = await open({ [A]: DOC, [B]: '# B\n' });
  await scrollTo(first.page, 1234);
  const left = await place(first.page);
  await waitInPage(first.page, (path) => JSON.parse(localStorage.getItem('tl-places') || '[]').some((p) => p.path === path), A, 3000);
  const entry = (await stored(first.page)).find((p) => p.path === A);
  assert.deepEqual([entry.index, entry.offset], [left.index, left.offset]);

  await openPath(first.page, B);
  assert.equal(await first.page.evaluate(() => window.scrollY), 0, 'a document never read opens at the top');
  await openPath(first.page, A);
  assert.deepEqual(await place(first.page), left);
  const storage = { 'tl-places': JSON.stringify(await stored(first.page)) };
  await first.close();

  const again = await open({ [A]: DOC }, { storage });
  assert.deepEqual(await place(again.page), left);
});

test('a file changed meanwhile returns to the heading the reader was under, or the top', async () => {
  const first = await open({ [A]: DOC });
  await first.page.evaluate(() => [...document.querySelectorAll('#doc h2')][1].scrollIntoView({ behavior: 'instant' }));
  await scrollTo(first.page, await first.page.evaluate(() => window.scrollY + 300));
  await waitInPage(first.page, () => localStorage.getItem('tl-places')?.includes('"anchor":"second-part"'), undefined, 3000);
  const storage = { 'tl-places': JSON.stringify(await stored(first.page)) };
  await first.close();

  const edited = `# Guide\n\nA new introduction.\n\n${section('Second part', 5)}${section('Usage', 30)}`;
  const moved = await open({ [A]: edited }, { storage });
  assert.equal(await headingAtTop(moved.page), 'Second part');
  await moved.close();

  const gone = await open({ [A]: `# Guide\n\n${section('Usage', 30)}` }, { storage });
  assert.equal(await gone.page.evaluate(() => window.scrollY), 0);
});

test('a document link with a fragment lands on that heading instead', async () => {
  const { page } = await open({ [A]: '# A\n\n[to b](b.md#second-part)\n', [B]: DOC }, {
    storage: { 'tl-places': JSON.stringify([{ path: B, index: 3, offset: 0, anchor: '', print: 'x', ts: 1 }]) },
  });
  await page.click('#doc a');
  await waitInPage(page, () => document.title.startsWith('b.md'));
  await waitInPage(page, () => [...document.querySelectorAll('#doc h2')][1].getBoundingClientRect().top < 100);
  assert.equal(await headingAtTop(page), 'Second part');
});

test('the list keeps the last 200 documents and is written at most once a second', async () => {
  // Stored most recent first.
  const old = Array.from({ length: 250 }, (_, i) => ({ path: `/old/${i}.md`, index: 1, offset: 0, anchor: '', print: '', ts: 1000 - i }));
  const r = await shared.open({
    host: { files: { [A]: DOC }, answers: { cli_file: A } },
    storage: { 'tl-places': JSON.stringify(old) },
    beforeLoad: (page) => page.clock.install(),
  });
  const { page } = r;
  await waitInPage(page, () => document.querySelector('#meta').textContent !== '');
  // The page's clock held still from here on, a few seconds ahead of where it
  // flows (a pause must not fall behind it); timers due meanwhile fire first.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 5000));
  await page.evaluate(() => {
    window.__writes = [];
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) { if (k === 'tl-places') window.__writes.push(Date.now()); return set.call(this, k, v); };
  });
  const writes = () => page.evaluate(() => window.__writes);
  // Scrolling on the page's clock, held still between steps so that a slow
  // round trip is never taken for a rest: a scroll every 100 ms for a second,
  // nothing written meanwhile; then a scroll every 400 ms, each coming to rest.
  await page.evaluate(() => { window.__scrolls = 0; addEventListener('scroll', () => { window.__scrolls += 1; }); });
  const scrollFor = async (from, to, every) => {
    for (let y = from; y <= to; y += 100) {
      const seen = await page.evaluate(() => window.__scrolls);
      await scrollTo(page, y);
      await waitInPage(page, (n) => window.__scrolls > n, seen);
      await page.clock.runFor(every);
    }
  };
  await scrollFor(100, 1000, 100);
  assert.equal((await writes()).length, 0, 'nothing written while the view moves');
  await scrollFor(1100, 2000, 400);
  await page.clock.runFor(1500);
  const at = await writes();
  assert.ok(at.length >= 2, `${at.length} writes`);
  for (let i = 1; i < at.length; i++) assert.ok(at[i] - at[i - 1] >= 1000, `writes ${at[i] - at[i - 1]} ms apart`);
  const list = await stored(page);
  assert.equal(list.length, 200);
  assert.equal(list[0].path, A);
  assert.equal(list[1].path, '/old/0.md', 'the most recent others are kept');
  assert.equal(list[199].path, '/old/198.md');
  assert.deepEqual(await place(page), { index: list[0].index, offset: list[0].offset }, 'the last place is written');
});
