// The table of contents: heading ids, entries, the hidden column, the active
// entry at the 120 px line, and clicks on entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc } from './doc-helpers.mjs';

const shared = useBrowser();

const entries = (page) => page.$$eval('#toc li', (items) => items.map((li) => [li.className, li.querySelector('a').getAttribute('href'), li.querySelector('a').textContent]));
const active = (page) => page.$$eval('#toc a.active', (links) => links.map((a) => a.getAttribute('href')));

test('h2 and h3 headings get ids and entries; other levels are not listed', async () => {
  const md = [
    '# Title',
    '## Getting started / Setup',
    '### A very long heading that goes on and on',
    '#### Not listed',
    '##   Tabs\tand  //  slashes  ',
    '### 中文标题 与/斜线',
    '##### Nor this',
    '## Same',
    '## Same',
  ].join('\n\n');
  const { page, errors } = await openBrowserDoc(shared.browser, shared.server, md);
  assert.deepEqual(await entries(page), [
    ['lv2', '#h-0-Getting-started-Setup', 'Getting started / Setup'],
    ['lv3', '#h-1-A-very-long-heading-that', 'A very long heading that goes on and on'],
    ['lv2', '#h-2-Tabs-and-slashes', 'Tabs\tand  //  slashes'],
    ['lv3', '#h-3-中文标题-与-斜线', '中文标题 与/斜线'],
    ['lv2', '#h-4-Same', 'Same'],
    ['lv2', '#h-5-Same', 'Same'],
  ]);
  const ids = await page.$$eval('#doc h2, #doc h3', (hs) => hs.map((h) => h.id));
  assert.deepEqual(ids, ['h-0-Getting-started-Setup', 'h-1-A-very-long-heading-that', 'h-2-Tabs-and-slashes', 'h-3-中文标题-与-斜线', 'h-4-Same', 'h-5-Same']);
  assert.deepEqual(await page.$$eval('#doc h1, #doc h4, #doc h5', (hs) => hs.map((h) => h.id)), ['', '', '']);
  assert.deepEqual(errors, []);
});

test('the 24-unit cut counts UTF-16 code units and keeps every other character', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x\n');
  const got = await page.evaluate(async () => {
    const { buildToc } = await import('/src/js/toc.js');
    const doc = document.querySelector('#doc');
    doc.innerHTML = '<h2>  😀😀😀😀😀😀😀😀😀😀😀😀x </h2><h3>Ünïcode: a.b_c? (d) #e &amp; f/g</h3><h2 id="kept">Has id</h2><h2 id="">Empty id</h2>';
    buildToc();
    return [...doc.querySelectorAll('h2, h3')].map((h) => h.id);
  });
  assert.deepEqual(got, ['h-0-😀😀😀😀😀😀😀😀😀😀😀😀', 'h-1-Ünïcode:-a.b_c?-(d)-#e-&', 'kept', 'h-3-Empty-id']);
});

test('a document without h2 or h3 shows no contents column and the text keeps the space', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '# Only a title\n\n#### and a small one\n\ntext\n');
  const got = await page.evaluate(() => ({
    inline: document.querySelector('#toc').style.display,
    shown: document.querySelector('#toc').getBoundingClientRect().width,
    items: document.querySelectorAll('#toc li').length,
  }));
  assert.deepEqual(got, { inline: 'none', shown: 0, items: 0 });
});

test('a later document with headings brings the column back; narrow windows hide it', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '# none\n', { viewport: { width: 861, height: 700 } });
  await page.evaluate(() => Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')])
    .then(([{ state }, { render }]) => { state.src = '## One\n\n## Two\n'; return render(); }));
  const width = () => page.evaluate(() => document.querySelector('#toc').getBoundingClientRect().width);
  assert.equal(await page.evaluate(() => document.querySelector('#toc').style.display), '');
  assert.equal(await width(), 210);
  await page.setViewportSize({ width: 860, height: 700 });
  assert.equal(await width(), 0);
});

test('the entry of the last heading above the 120 px line is active as the page scrolls', async () => {
  const filler = Array.from({ length: 30 }, (_, i) => `Paragraph ${i} of filler text.`).join('\n\n');
  const md = `# Top\n\n${filler}\n\n## First\n\n${filler}\n\n### Second\n\n${filler}\n\n## Third\n\n${filler}\n`;
  const { page } = await openBrowserDoc(shared.browser, shared.server, md);
  assert.deepEqual(await active(page), [], 'above the first heading no entry is active');
  // Puts the heading's top at `top` px from the viewport's top, at once.
  const place = (id, top) => page.evaluate(([h, y]) => {
    document.documentElement.style.scrollBehavior = 'auto';
    const el = document.getElementById(h);
    window.scrollBy(0, el.getBoundingClientRect().top - y);
    return el.getBoundingClientRect().top;
  }, [id, top]);
  const expectActive = async (want) => {
    await waitInPage(page, (w) => JSON.stringify([...document.querySelectorAll('#toc a.active')].map((a) => a.getAttribute('href'))) === w, JSON.stringify(want));
  };
  // Scroll positions snap to device pixels, so aim a pixel clear of the line.
  assert.ok(await place('h-1-Second', 118.5) < 120);
  await expectActive(['#h-1-Second']);
  assert.ok(await place('h-1-Second', 121.5) >= 120);
  await expectActive(['#h-0-First']);
  await place('h-2-Third', 0);
  await expectActive(['#h-2-Third']);
  await place('h-0-First', 400);
  await expectActive([]);
});

test('clicking an entry scrolls its heading under the header without changing the address', async () => {
  const filler = Array.from({ length: 40 }, (_, i) => `Line ${i}.`).join('\n\n');
  const { page } = await openBrowserDoc(shared.browser, shared.server, `## One\n\n${filler}\n\n## Two\n\n${filler}\n`);
  const before = await page.evaluate(() => location.href);
  await page.click('#toc a[href="#h-1-Two"]');
  await waitInPage(page, () => Math.abs(document.getElementById('h-1-Two').getBoundingClientRect().top - 72) < 2);
  assert.equal(await page.evaluate(() => location.href), before);
  await waitInPage(page, () => document.querySelector('#toc a[href="#h-1-Two"]').classList.contains('active'));
});
