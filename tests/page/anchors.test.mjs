// In-page links written for heading anchors: "#installation" lands on the
// heading "Installation" as a contents click does, 72 px below the top.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, openHostDoc } from './doc-helpers.mjs';

const shared = useBrowser();
const open = (md, options) => openBrowserDoc(shared.browser, shared.server, md, options);

const filler = Array.from({ length: 24 }, (_, i) => `Line ${i} of the section.`).join('\n\n');

// The headings of a README, in document order.
const HEADINGS = [
  '# Project Title',
  '## Installation & Setup!',
  "## What's new? (v2.0)",
  '## `render()` and *emphasis* in **it**',
  '## Usage',
  '### Usage',
  '## Usage',
  '## Usage 1',
  '## 安装指南',
  '## Café Über-Straße',
  '## snake_case_name',
  '#### 日本語の見出し',
  '## Energy $E=mc^2$',
];

// href → index into HEADINGS of the heading it lands on, or null: nothing happens.
const CASES = [
  ['#project-title', 0],
  ['#installation--setup', 1],
  ['#whats-new-v20', 2],
  ['#render-and-emphasis-in-it', 3],
  ['#usage', 4],
  ['#usage-1', 5],
  ['#usage-2', 6],
  ['#usage-1-1', 7],             // "Usage 1" gives way to the repeat numbered before it
  ['#安装指南', 8],
  ['#%E5%AE%89%E8%A3%85%E6%8C%87%E5%8D%97', 8],
  ['#café-über-straße', 9],
  ['#caf%C3%A9-%C3%BCber-stra%C3%9Fe', 9],
  ['#snake_case_name', 10],
  ['#日本語の見出し', 11],
  ['#energy-emc2', 12],          // from the heading's source, as the code hosts compute it
  ['#Usage', null],              // anchors are lower case
  ['#nowhere', null],
  ['#usage-3', null],
  ['#installation-setup', null], // the "&" left two spaces, so two hyphens
  ['#%E5%AE', null],             // malformed encoding, compared as written
];

const contents = CASES.map(([href], i) => `- [case ${i}](${href})`).join('\n');
const README = `${contents}\n\n${HEADINGS.map((h) => `${h}\n\n${filler}`).join('\n\n')}\n`;

// Where each heading's top is in the view, in HEADINGS order.
const headingTops = (page) => page.$$eval('#doc h1, #doc h2, #doc h3, #doc h4', (hs) => hs.map((h) => h.getBoundingClientRect().top));

test('a link to a heading anchor lands on the heading 72 px below the top; one naming nothing does nothing', async () => {
  const { page, errors } = await open(README);
  await page.evaluate(() => {
    window.__prevented = [];
    window.addEventListener('click', (e) => window.__prevented.push(e.defaultPrevented));
  });
  for (const [i, [href, want]] of CASES.entries()) {
    // The last case's smooth scroll may still be gliding its final pixels:
    // let it come to rest before going back to the top.
    await scrollAtRest(page);
    await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
    await waitInPage(page, () => window.scrollY === 0);
    await page.click(`#doc li:nth-child(${i + 1}) > a`);
    if (want === null) {
      // Two frames: a smooth scroll would have started by then.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.equal(await page.evaluate(() => window.scrollY), 0, `${href} scrolls nowhere`);
    } else {
      await waitInPage(page, (k) => {
        const h = document.querySelectorAll('#doc h1, #doc h2, #doc h3, #doc h4')[k];
        return Math.abs(h.getBoundingClientRect().top - 72) < 2;
      }, want).catch(async () => assert.fail(`${href}: heading ${want} not at 72 px: ${await headingTops(page)}`));
    }
    assert.equal(await page.evaluate(() => location.hash), '', `${href} leaves the address alone`);
    assert.equal(await page.evaluate(() => window.__prevented.at(-1)), true, href);
  }
  assert.deepEqual(errors, []);
});

const GLIDE_MS = 20000;

// Resolves once the page's scroll position has held for three frames: a
// smooth scroll may still be gliding its final pixels after reaching its target.
const scrollAtRest = (page) => page.evaluate(() => new Promise((done) => {
  let last = -1;
  let still = 0;
  const tick = () => {
    still = window.scrollY === last ? still + 1 : 0;
    last = window.scrollY;
    if (still >= 3) done(); else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}));

test('an element of the document with the id wins over a heading anchor; page ids and "#top" stay the browser\'s', async () => {
  // The backend's footnotes carry the only ids a document brings.
  const lines = filler.split('\n\n').map((line) => `<p>${line}</p>`).join('\n');
  const html = `<p><a href="#fnref-1">ref</a> <a href="#doc">doc</a> <a href="#top">top</a></p>\n${lines}
<p>Text<sup class="footnote-ref"><a href="#fn-1" id="fnref-1">1</a></sup>.</p>\n${lines}
<h2>Doc</h2>\n${lines}\n<h2>fnref-1</h2>\n${lines}
<section class="footnotes" data-footnotes>\n<ol>\n<li id="fn-1">\n<p>The note. <a href="#fnref-1" class="footnote-backref">↩</a></p>\n</li>\n</ol>\n</section>\n`;
  const { page } = await openHostDoc(shared.browser, shared.server, 'x', { answers: { render_md: html } });
  await page.click('#doc a[href="#fnref-1"]');
  // Each jump glides; on a loaded machine a glide has taken over 5 s to end.
  await waitInPage(page, () => Math.abs(document.getElementById('fnref-1').getBoundingClientRect().top - 72) < 2, undefined, GLIDE_MS);

  await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
  await page.click('#doc a[href="#doc"]');
  await waitInPage(page, () => Math.abs(document.querySelector('#doc h2').getBoundingClientRect().top - 72) < 2, undefined, GLIDE_MS);

  // The glide to the heading may still be moving its final pixels, and one
  // landing after the jump below would cancel the glide to the top.
  await scrollAtRest(page);
  await page.evaluate(() => window.scrollTo({ top: 400, behavior: 'instant' }));
  await page.evaluate(() => document.querySelector('#doc a[href="#top"]').click());
  await waitInPage(page, () => window.scrollY === 0, undefined, GLIDE_MS);
});

test('a link to a heading far down a long document shows only the blocks around it and lands there', async () => {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i} of hay.`).join('\n\n');
  const { page } = await open('x', { viewport: { width: 1200, height: 700 } });
  const at = await page.evaluate(async (text) => {
    const [{ state }, { render }, { docBlocks, docQueryAll }] = await Promise.all([
      import('/src/js/state.js'), import('/src/js/pipeline.js'), import('/src/js/doc-blocks.js')]);
    state.src = text;
    await render();
    // At once, before the background slices show the heading.
    window.__far = docQueryAll('h2').at(-1);
    const later = window.__far.getClientRects().length === 0;
    document.querySelector('#doc a[href="#far-away"]').click();
    return { later, shown: document.querySelectorAll('#doc > .shown').length, total: docBlocks().length };
  }, `[Far away](#far-away)\n\n${paragraphs}\n\n## Far away\n\n${paragraphs}\n`);
  assert.ok(at.later, 'the heading was not shown yet when the link was clicked');
  assert.ok(at.shown < at.total / 4, `only the blocks around the heading are shown (${at.shown} of ${at.total})`);
  await waitInPage(page, () => {
    const r = window.__far.getBoundingClientRect();
    return window.__far.parentNode === document.querySelector('#doc') && r.height > 0 && Math.abs(r.top - 72) < 2;
  }, undefined, 10000);
});
