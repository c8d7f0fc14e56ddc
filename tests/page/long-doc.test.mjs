// Long documents: the code beyond the top is highlighted after the render, and
// the blocks beyond the first screens are shown a slice at a time. Whatever
// reaches further (find, print, a copy, a restored position) must see it all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, rerender, copies, fence } from './doc-helpers.mjs';

const shared = useBrowser();
const open = (md, options) => openBrowserDoc(shared.browser, shared.server, md, options);

// Far more code than the render highlights itself, and far more than a screen.
function longCode(tag, blocks = 60) {
  const body = (i) => Array.from({ length: 12 }, (_, n) => `const ${tag}_${i}_${n} = compute(${n}, "line ${n} of block ${i}");`).join('\n');
  return Array.from({ length: blocks }, (_, i) => `## Part ${i}\n\nSome words about part ${i}.\n\n${fence('js', body(i))}`).join('\n');
}

// Renders md again and answers at once, before any background slice has run:
// what the render itself leaves behind, whatever the machine's speed. `after`
// runs synchronously (an import would let slices run) with the modules at hand.
const renderNow = (page, md, after = () => null) => page.evaluate(async ([text, then]) => {
  const names = ['state', 'pipeline', 'code', 'find'];
  const mods = Object.fromEntries(await Promise.all(names.map(async (n) => [n, await import(`/src/js/${n}.js`)])));
  mods.state.state.src = text;
  await mods.pipeline.render();
  return (0, eval)(then)(mods);
}, [md, `(${after})`]);

const plainBlocks = (page) => page.$$eval('#doc .codeblock code', (codes) => codes.filter((c) => !c.querySelector('span')).length);
const settled = (page) => page.evaluate(async () => {
  const [C, R] = await Promise.all([import('/src/js/code.js'), import('/src/js/reveal.js')]);
  await C.highlightingDone();
  return R.allRevealed();
});

test('long code is highlighted after the render, and copies exact lines before that', async () => {
  const { page, close } = await open('x');
  try {
    // A line of a block far down, copied before its highlighting: the source line.
    const copied = await renderNow(page, longCode('a'), ({ code: C }) => {
      const blocks = document.querySelectorAll('#doc .codeblock');
      const last = blocks[blocks.length - 1];
      const wasPlain = !last.querySelector('code span') && Boolean(blocks[0].querySelector('code span'));
      C.copyLine(last, 3, false);
      return wasPlain;
    });
    await waitInPage(page, () => window.__copied.length > 0);
    assert.equal((await copies(page)).at(-1), 'const a_59_3 = compute(3, "line 3 of block 59");');
    assert.ok(copied, 'the first block is highlighted with the render, the last still plain');

    await settled(page);
    assert.equal(await plainBlocks(page), 0, 'every block ends highlighted');
    const gutters = await page.$$eval('#doc .codeblock .gutter', (all) => all.every((g) => g.children.length === 12));
    assert.ok(gutters, 'every block has its line numbers from the start');
  } finally {
    await close();
  }
});

test('a new render drops the highlighting still owed to the old document', async () => {
  const { page, close } = await open(longCode('a'));
  try {
    await rerender({ page }, longCode('b'));
    await settled(page);
    const texts = await page.$$eval('#doc .codeblock code', (codes) => codes.map((c) => c.textContent));
    assert.equal(texts.length, 60);
    assert.ok(texts.every((t) => t.startsWith('const b_')), 'no old code written into the new document');
    assert.equal(await plainBlocks(page), 0);
  } finally {
    await close();
  }
});

test('blocks beyond the first screens are shown in the background; find, anchors and print reach them at once', async () => {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i} ${i === 2999 ? 'needle' : 'hay'}.`).join('\n\n');
  const { page, close } = await open('x');
  try {
    const hidden = await renderNow(page, paragraphs, () => document.querySelectorAll('#doc.partial > :not(.shown)').length);
    assert.ok(hidden > 0, 'the end of the document is not laid out with the render');

    // Print shows every block, whatever the screen has come to.
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.$eval('#doc > p:nth-last-of-type(1)', (p) => getComputedStyle(p).display), 'block');
    await page.emulateMedia({ media: 'screen' });

    // Find scrolls to a hit in a block not shown yet.
    await renderNow(page, paragraphs, ({ find }) => {
      if (document.querySelector('#doc > p:last-of-type').classList.contains('shown')) throw new Error('already shown');
      find.runFind('needle');
    });
    await waitInPage(page, () => {
      const mark = document.querySelector('mark.find-hit');
      const r = mark && mark.getBoundingClientRect();
      return r && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight;
    });
    assert.equal(await page.textContent('#find-count'), '1/1');

    // The background work ends with everything shown.
    await waitInPage(page, () => import('/src/js/reveal.js').then((R) => R.allRevealed()), undefined, 15000);
    assert.equal(await page.$$eval('#doc.partial, #doc > .shown', (all) => all.length), 0, 'no marks are left');
  } finally {
    await close();
  }
});

test('the contents entry of a heading not shown yet scrolls to it', async () => {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i}.`).join('\n\n');
  const { page, close } = await open('x', { viewport: { width: 1200, height: 700 } });
  try {
    await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
    const wasLater = await renderNow(page, `## Start\n\n${paragraphs}\n\n## Far away\n\n${paragraphs}`, () => {
      const later = !document.querySelector('#doc > h2:last-of-type').classList.contains('shown');
      document.querySelector('#toc li:last-child a').click();
      return later;
    });
    assert.ok(wasLater, 'the heading was not shown yet when its entry was clicked');
    await waitInPage(page, () => {
      const r = document.querySelector('#doc > h2:last-of-type').getBoundingClientRect();
      return r.height > 0 && Math.abs(r.top - 72) < 2;
    });
    await waitInPage(page, () => document.querySelector('#toc li:last-child a').classList.contains('active'));
  } finally {
    await close();
  }
});

test('a theme change keeps the reading position of a long document', async () => {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i}.`).join('\n\n');
  const { page, close } = await open(paragraphs);
  try {
    await page.evaluate(() => import('/src/js/pipeline.js').then((P) => P.jumpTo(20000)));
    await waitInPage(page, () => window.scrollY === 20000);
    const before = await page.textContent('#meta');
    // A DOM click: Playwright's own click would scroll the button into view first.
    await page.$eval('#btn-theme', (button) => button.click());
    await waitInPage(page, (old) => document.querySelector('#meta').textContent !== old, before, 15000);
    assert.equal(await page.evaluate(() => window.scrollY), 20000);
  } finally {
    await close();
  }
});
