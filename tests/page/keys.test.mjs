// Reading from the keyboard: the single reading keys, Escape for the find bar
// wherever the focus is, Ctrl+P, the skip link, and the contents list and
// each gutter as one Tab stop with the arrows inside.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, openHostDoc, shownWhole, copies, fence } from './doc-helpers.mjs';
import { STRINGS, LOCALES } from '../../src/js/strings.js';

const shared = useBrowser();

const DOC = [
  '# Title',
  ...Array.from({ length: 30 }, (_, i) => `## Part ${i}\n\nWords of part ${i}. ${'More words to read in this part. '.repeat(14)}`),
].join('\n\n');

async function openDoc() {
  const reader = await openBrowserDoc(shared.browser, shared.server, DOC);
  await shownWhole(reader.page);
  return reader;
}

const y = (page) => page.evaluate(() => Math.round(scrollY));
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el.id || el.className || el.tagName;
});

// Waits until the view has stopped moving and answers where it is.
async function rest(page) {
  await waitInPage(page, () => new Promise((done) => {
    const at = scrollY;
    requestAnimationFrame(() => requestAnimationFrame(() => done(scrollY === at)));
  }));
  return y(page);
}

const focusedText = (page) => page.evaluate(() => document.activeElement.textContent);
async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

const headingAtTop = (page, id) => waitInPage(page, (h) => Math.abs(document.getElementById(h).getBoundingClientRect().top - 72) < 2, id);

test('j, k, Space, Shift+Space, g and G move the document; typed into the find input they are text', async () => {
  const { page } = await openDoc();
  await page.click('#doc h1');
  const line = await page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('#doc')).lineHeight));
  const screen = await page.evaluate((l) => innerHeight - 72 - l, line);
  const steps = [
    ['j', (a, b) => Math.abs(b - a - line) <= 1],
    ['j', (a, b) => Math.abs(b - a - line) <= 1],
    ['k', (a, b) => Math.abs(a - b - line) <= 1],
    ['Space', (a, b) => Math.abs(b - a - screen) <= 1],
    ['Shift+Space', (a, b) => Math.abs(a - b - screen) <= 1],
    ['Shift+G', (a, b) => b > 5000 && b === Math.round(b)],
    ['g', (a, b) => b === 0],
  ];
  for (const [key, moved] of steps) {
    const before = await rest(page);
    await page.keyboard.press(key);
    // The screen steps glide: wait for where they are going, then for rest.
    const deadline = Date.now() + 5000;
    while (!moved(before, await y(page)) && Date.now() < deadline);
    const after = await rest(page);
    assert.ok(moved(before, after), `${key}: ${before} → ${after}`);
  }
  assert.equal(await page.evaluate(() => scrollY + innerHeight >= document.documentElement.scrollHeight - 1), false);
  await page.keyboard.press('Shift+G');
  await rest(page);
  assert.equal(await page.evaluate(() => scrollY + innerHeight >= document.documentElement.scrollHeight - 1), true, 'G ends at the end');

  await page.keyboard.press('/');
  assert.equal(await focused(page), 'find-input');
  assert.equal(await page.inputValue('#find-input'), '', '"/" opens find and is not typed');
  const before = await rest(page);
  await page.keyboard.type('jkg G[]n');
  assert.equal(await page.inputValue('#find-input'), 'jkg G[]n');
  assert.equal(await rest(page), before, 'keys typed into an input move nothing');
});

test('] and [ go to the next and previous heading and focus it, however fast they are pressed', async () => {
  const { page } = await openDoc();
  await page.click('#doc h1');
  await page.keyboard.press(']');
  await headingAtTop(page, 'h-0-Part-0');
  assert.equal(await focused(page), 'h-0-Part-0');
  // Three at once: each goes on from the last, not from where the glide is.
  await press(page, ']', ']', ']');
  await headingAtTop(page, 'h-3-Part-3');
  await page.keyboard.press('[');
  await headingAtTop(page, 'h-2-Part-2');
  // Scrolled by other means, the step goes from what is at the top now.
  await page.keyboard.press('Shift+G');
  await rest(page);
  await page.keyboard.press('[');
  const last = await page.evaluate(() => {
    const hs = [...document.querySelectorAll('#doc h2')];
    return hs.filter((h) => h.getBoundingClientRect().top < 70).at(-1).id;
  });
  await headingAtTop(page, last);
  assert.equal(await focused(page), last);
});

test('n and N step through the hits, and search again once the bar is closed; Escape closes it wherever the focus is', async () => {
  const { page } = await openDoc();
  const count = () => page.textContent('#find-count');
  const open = () => page.evaluate(() => !document.querySelector('#findbar').hidden);
  await page.keyboard.press('Control+f');
  await page.keyboard.type('Words of part 1');
  await waitInPage(page, () => document.querySelector('#find-count').textContent === '1/11');
  await page.click('#doc h1'); // the focus leaves the input
  await page.keyboard.press('n');
  assert.equal(await count(), '2/11');
  await page.keyboard.press('Shift+N');
  await page.keyboard.press('Shift+N');
  assert.equal(await count(), '11/11');

  // Escape from the document, from a button of the bar, from the input.
  await page.keyboard.press('Escape');
  assert.equal(await open(), false);
  for (const from of ['#find-next', '#find-input']) {
    await page.keyboard.press('n');
    assert.deepEqual([await open(), await count()], [true, '1/11'], 'n searches the last text again');
    assert.notEqual(await focused(page), 'find-input', 'and leaves the focus where it was');
    await page.focus(from);
    await page.keyboard.press('Escape');
    assert.equal(await open(), false, `Escape from ${from}`);
    assert.ok(await page.evaluate(() => document.querySelector('#doc').contains(document.activeElement)), 'the focus is back in the document');
  }
  await page.keyboard.press('Shift+N');
  assert.equal(await count(), '11/11', 'N searches again from the last hit');

  // The image viewer takes Escape first; the find bar stays.
  await page.evaluate(() => import('/src/js/viewer.js').then((v) => v.openViewer('data:image/gif;base64,R0lGODlhAQABAAAAACw=', 'x')));
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => [document.querySelector('#imgview').hidden, document.querySelector('#findbar').hidden]), [true, false]);
});

test('Ctrl+P prints, as the print button does', async () => {
  const { page } = await openDoc();
  await page.evaluate(() => { window.__printed = 0; window.print = () => { window.__printed += 1; }; });
  await page.keyboard.press('Control+p');
  await waitInPage(page, () => window.__printed === 1);
});

test('the first Tab stop is the skip link, which puts the focus on the document where the reader is', async () => {
  const { page } = await openDoc();
  await page.evaluate(() => {
    document.documentElement.style.scrollBehavior = 'auto';
    document.getElementById('h-12-Part-12').scrollIntoView();
  });
  const at = await y(page);
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'skip-link');
  assert.ok(await page.evaluate(() => document.getElementById('skip-link').getBoundingClientRect().top >= 0), 'shown while focused');
  await page.keyboard.press('Enter');
  const holder = await page.evaluate(() => {
    const el = document.activeElement;
    const r = el.getBoundingClientRect();
    return { inDoc: document.querySelector('#doc').contains(el), inView: r.bottom > 72 && r.top < innerHeight };
  });
  assert.deepEqual(holder, { inDoc: true, inView: true });
  assert.equal(await y(page), at, 'the view stays');
  await page.keyboard.press('PageDown');
  await waitInPage(page, (a) => scrollY > a + 300, at);
});

test('the contents list is one Tab stop on the active entry; the arrows move between entries and Enter follows one', async () => {
  const { page } = await openDoc();
  const stops = () => page.$$eval('#toc a', (links) => links.filter((a) => a.tabIndex >= 0).map((a) => a.textContent));
  assert.deepEqual(await stops(), ['Part 0']);
  await page.evaluate(() => {
    document.documentElement.style.scrollBehavior = 'auto';
    document.getElementById('h-5-Part-5').scrollIntoView();
  });
  await waitInPage(page, () => document.querySelector('#toc a.active')?.textContent === 'Part 5');
  assert.deepEqual(await stops(), ['Part 5'], 'the stop follows the active entry');
  await page.focus('#btn-print');
  await press(page, 'Tab');
  assert.equal(await focusedText(page), 'Part 5');
  await press(page, 'ArrowDown', 'ArrowDown', 'ArrowUp');
  assert.equal(await focusedText(page), 'Part 6');
  await press(page, 'End');
  assert.equal(await focusedText(page), 'Part 29');
  await press(page, 'Home', 'ArrowDown', 'Enter');
  await headingAtTop(page, 'h-1-Part-1');
  assert.equal(await focused(page), 'h-1-Part-1');
  // The next Tab leaves the list for the document.
  await page.focus('#toc a[href="#h-1-Part-1"]');
  await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => !document.querySelector('#toc').contains(document.activeElement)));
});

test('a gutter is one Tab stop: the arrows move between lines, Enter copies one, Shift+Enter the range', async () => {
  const code = (tag) => fence('text', Array.from({ length: 6 }, (_, i) => `${tag} line ${i + 1}`).join('\n'));
  const { page } = await openBrowserDoc(shared.browser, shared.server, `# Code\n\n${code('a')}\n${code('b')}`);
  await page.focus('#doc .codeblock .copy');
  await press(page, 'Tab');
  assert.equal(await focusedText(page), '1');
  await press(page, 'ArrowDown', 'ArrowDown', 'Enter', 'ArrowDown', 'ArrowDown', 'Shift+Enter', 'ArrowUp', 'Space');
  await waitInPage(page, () => window.__copied.length === 3);
  assert.deepEqual(await copies(page), ['a line 3', 'a line 3\na line 4\na line 5', 'a line 4']);
  // Out and back: the next Tab leaves the gutter for the next block, and the
  // way back lands on the line last focused.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'copy');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focusedText(page), '4');
});

test('the reading keys are listed on the empty page in every interface language', async () => {
  for (const locale of LOCALES) {
    const { page, close } = await shared.open({ storage: { 'tl-lang': locale } });
    const text = await page.textContent('#drop .keys');
    for (const key of ['kLine', 'kScreen', 'kEnds', 'kFind', 'kHits', 'kHeadings', 'kTravel', 'kFollow', 'kPrint']) {
      assert.ok(text.includes(STRINGS[locale][key]), `${locale}: ${key}`);
    }
    assert.equal(await page.textContent('#skip-link'), STRINGS[locale].skipToDoc);
    await close();
  }
});

test('the skip link, drawn in the page\'s first language before boot, does not load the CJK face for an English page', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '# Plain\n\nOnly Latin text here.\n', { locale: 'en-US', storage: { 'tl-lang': 'en' } });
  await waitInPage(page, () => !document.documentElement.classList.contains('booting'));
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const cjk = await page.evaluate(() => [...document.fonts].filter((f) => f.family.includes('MD Sans SC')).map((f) => f.status));
  assert.deepEqual(cjk, ['unloaded']);
});
