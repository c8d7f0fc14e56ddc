// A document of tens of thousands of blocks keeps in #doc only the blocks near
// the view and a gap for each run of the others, which wait out of the page:
// the engine then styles and lays out what is shown, not the document. Every
// way of reaching the others still does: the keys, the contents, find, an
// anchor, a restored place, a copy of everything, a print.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, copies, contentsEntry } from './doc-helpers.mjs';
import { sectionsMarkdown, sectionsText } from './sections.mjs';

const shared = useBrowser();

// 4,000 sections of five blocks, a link at the top and a word at the end: 20,002 blocks.
const SECTIONS = 4000;
const MD = `[Far ahead](#section-3700)\n\n${sectionsMarkdown(SECTIONS)}\n\nA zebrafinch at the end.\n`;
const TEXT = `Far ahead\n\n${sectionsText(1, SECTIONS + 1)}\n\nA zebrafinch at the end.`;
// Far more than a few screens of blocks, far fewer than the document's.
const BOUND = 600;

const open = () => openBrowserDoc(shared.browser, shared.server, MD, { viewport: { width: 1100, height: 820 } });

const inDoc = (page) => page.evaluate(() => document.querySelector('#doc').childElementCount);

// Waits until the top-level h2 reading `text` is laid out within the view.
const headingInView = (page, text) => waitInPage(page, (want) => [...document.querySelectorAll('#doc > h2')].some((h) => {
  const r = h.getBoundingClientRect();
  return h.textContent === want && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight;
}), text, 15000);

// Waits until the view and the contents column have stood still for ten
// frames: a contents click glides, and the column follows the active entry.
const rested = (page) => page.evaluate(() => new Promise((resolve) => {
  let last = '';
  let still = 0;
  const frame = () => {
    const now = `${scrollY} ${document.querySelector('#toc').scrollTop}`;
    still = now === last ? still + 1 : 0;
    last = now;
    if (still >= 10) resolve(); else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}));

async function assertBounded(page, when) {
  const count = await inDoc(page);
  assert.ok(count <= BOUND, `${when}: #doc holds ${count} elements`);
}

test('a document of 20,000 blocks keeps #doc to what is near the view, and the keys, the contents, find and an anchor reach the rest', async () => {
  const { page } = await open();
  await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
  await assertBounded(page, 'after the open');

  await page.keyboard.press('End');
  await waitInPage(page, () => {
    const last = document.querySelector('#doc').lastElementChild;
    const r = last.getBoundingClientRect();
    return last.textContent === 'A zebrafinch at the end.' && r.height > 0 && r.bottom <= innerHeight + 1;
  }, undefined, 15000);
  await assertBounded(page, 'after End');

  await page.keyboard.press('Home');
  await waitInPage(page, () => scrollY === 0);
  await rested(page);
  await page.click(await contentsEntry(page, 3499));
  await headingInView(page, 'Section 3500');
  await assertBounded(page, 'after a contents click');
  await rested(page);

  await page.keyboard.press('Home');
  await waitInPage(page, () => scrollY === 0);
  await page.click('#doc a[href="#section-3700"]');
  await headingInView(page, 'Section 3700');
  await rested(page);

  await page.keyboard.press('Control+f');
  await page.keyboard.type('zebrafinch');
  await waitInPage(page, () => {
    const mark = document.querySelector('#doc mark.find-hit.active');
    const r = mark?.getBoundingClientRect();
    return document.querySelector('#find-count').textContent === '1/1' && r && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight;
  }, undefined, 15000);
  await assertBounded(page, 'after a find');
});

test('a document of 20,000 blocks copies, prints and restores its place whole, the blocks kept out of #doc included', async () => {
  const { page } = await open();
  await page.evaluate(async () => { window.__blocks = await import('/src/js/doc-blocks.js'); });

  // Ctrl+A, Ctrl+C: every block's text, exactly.
  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.evaluate(() => navigator.clipboard.writeText('(nothing copied)'));
  await page.keyboard.press('Control+c');
  await waitInPage(page, () => navigator.clipboard.readText().then((text) => text !== '(nothing copied)'), undefined, 15000);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied.length, TEXT.length);
  assert.ok(copied === TEXT, 'the clipboard holds the whole document');
  await page.evaluate(() => getSelection().removeAllRanges());

  // A place far down, a block and an offset, is restored to the pixel.
  const placed = await page.evaluate(() => Promise.all([import('/src/js/reading-place.js'), import('/src/js/state.js')]).then(([P, S]) => {
    P.restorePlace({ blockIndex: 15001, offset: 40, zoom: S.state.zoom });
    const line = parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop);
    const block = window.__blocks.docBlocks()[15001];
    return { top: block.getBoundingClientRect().top - line, text: block.textContent, place: P.readingPlace() };
  }));
  assert.ok(Math.abs(placed.top + 40) <= 2, `block 15001 starts ${placed.top} px from the reading line`);
  assert.equal(placed.place.blockIndex, 15001);
  assert.equal(placed.text, 'Section 3001');
  await assertBounded(page, 'after a restored place');

  // A line number of a code block brought in copies its line.
  await page.evaluate(() => window.__blocks.docBlocks()[15003].querySelectorAll('.ln')[2].click());
  await waitInPage(page, () => window.__copied.length > 1);
  assert.equal((await copies(page)).at(-1), 'const s3001_2 = 2; // of section 3001');

  // Print: every block joins #doc and is laid out; after it, the others leave again.
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  await page.emulateMedia({ media: 'print' });
  const printed = await page.evaluate(() => {
    const blocks = window.__blocks.docBlocks();
    const doc = document.querySelector('#doc');
    return {
      inDoc: blocks.every((b) => b.parentNode === doc),
      undisplayed: blocks.filter((b) => getComputedStyle(b).display === 'none').length,
      last: blocks.at(-1).getBoundingClientRect().height > 0,
    };
  });
  assert.deepEqual(printed, { inDoc: true, undisplayed: 0, last: true });
  await page.emulateMedia({ media: 'screen' });
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  await assertBounded(page, 'after a print');
});

test('a document of 2,000 blocks has each measured in the background, and keeps #doc to what is near the view all the while', async () => {
  // 400 sections of five blocks: folded, they stood undisplayed in #doc, and
  // the engine restyled them all for a new type size.
  const sections = 400;
  const { page } = await openBrowserDoc(shared.browser, shared.server, `${sectionsMarkdown(sections)}\n\nA zebrafinch at the end.\n`,
    { viewport: { width: 1100, height: 820 } });
  const measured = () => waitInPage(page, () => import('/src/js/reveal.js').then((R) => R.allRevealed() && R.revealProgress().seen === R.revealProgress().total), undefined, 30000);
  await measured();
  await assertBounded(page, 'once measured');
  const typeSize = () => page.evaluate(() => getComputedStyle(document.querySelector('#doc')).fontSize);
  const before = await typeSize();
  await page.keyboard.press('Control+Equal');
  await waitInPage(page, (was) => getComputedStyle(document.querySelector('#doc')).fontSize !== was, before);
  await measured();
  await assertBounded(page, 'measured again at a new type size');

  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.evaluate(() => navigator.clipboard.writeText('(nothing copied)'));
  await page.keyboard.press('Control+c');
  await waitInPage(page, () => navigator.clipboard.readText().then((text) => text !== '(nothing copied)'), undefined, 15000);
  const want = `${sectionsText(1, sections + 1)}\n\nA zebrafinch at the end.`;
  assert.ok(await page.evaluate((text) => navigator.clipboard.readText().then((got) => got === text), want), 'the clipboard holds the whole document');
});

// 200 paragraphs of 600 links each: few blocks, 120,000 elements.
const LINKS = Array.from({ length: 200 }, (_, i) => `P${i} ${'[a](b) '.repeat(600).trim()}`).join('\n\n');
const LINKS_TEXT = Array.from({ length: 200 }, (_, i) => `P${i} ${'a '.repeat(600).trim()}`).join('\n\n');

// End, and the last block (its text starting with `start`) drawn whole in view.
async function endDraws(page, start) {
  await page.keyboard.press('End');
  await waitInPage(page, (prefix) => {
    const last = document.querySelector('#doc').lastElementChild;
    const r = last.getBoundingClientRect();
    return last.textContent.startsWith(prefix) && r.height > 0 && r.bottom <= innerHeight + 1;
  }, start, 15000);
}

test('a document of few blocks but 120,000 elements lays out only those near the view, and copies whole', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, LINKS, { viewport: { width: 1100, height: 820 } });
  const elements = () => page.evaluate(() => document.querySelectorAll('#doc *').length);
  const opened = await elements();
  assert.ok(opened <= 20000, `after the open #doc holds ${opened} elements`);
  assert.equal(await page.evaluate(() => import('/src/js/reveal.js').then((R) => R.allRevealed())), true, 'no background pass lays it all out');

  await endDraws(page, 'P199 ');
  const atEnd = await elements();
  assert.ok(atEnd <= 20000, `after End #doc holds ${atEnd} elements`);

  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.evaluate(() => navigator.clipboard.writeText('(nothing copied)'));
  await page.keyboard.press('Control+c');
  await waitInPage(page, () => navigator.clipboard.readText().then((text) => text !== '(nothing copied)'), undefined, 15000);
  assert.ok(await page.evaluate((want) => navigator.clipboard.readText().then((text) => text === want), LINKS_TEXT), 'the clipboard holds the whole document');
});

test('a document of few blocks of long text each lays out only those near the view', async () => {
  // 20 paragraphs of 20 KB: shown whole, all of them were laid out for the first screen.
  const md = Array.from({ length: 20 }, (_, i) => `Q${i} ${'word '.repeat(4000).trim()}`).join('\n\n');
  const { page } = await openBrowserDoc(shared.browser, shared.server, md, { viewport: { width: 1100, height: 820 } });
  const laidOut = () => page.evaluate(() => [...document.querySelectorAll('#doc > p')].length);
  const opened = await laidOut();
  assert.ok(opened < 10, `${opened} of 20 paragraphs laid out after the open`);
  await endDraws(page, 'Q19 ');
});
