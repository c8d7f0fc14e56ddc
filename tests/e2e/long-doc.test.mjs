// A very long document in the real program: once the background has shown
// every block, only those near the view stay laid out; real keys move through
// it, the reader's place and selection hold while blocks are folded away, and
// a select-all copies the whole document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click } from './pointer.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

const fence = (lang, body) => '```' + lang + '\n' + body + '\n```';

// Sections of a heading, prose of unlike lengths and a little code: 3,000 blocks.
const DOC = Array.from({ length: 600 }, (_, i) => [
  `## Section ${i}`,
  `Opening words of section ${i}: ${'prose to read '.repeat((i * 7) % 40 + 2)}`,
  `More of section ${i}. ${'a second paragraph '.repeat((i * 3) % 20 + 1)}`,
  fence('js', Array.from({ length: (i % 4) + 1 }, (_, n) => `const s${i}_${n} = ${n};`).join('\n')),
  `End of section ${i}.`,
].join('\n\n')).join('\n\n');

const revealCall = (drv, fn) => drv.eval((f) => window.__pageModules['js/reveal.js'][f](), fn);

// The document's top-level blocks (of one kind, when named), shown or kept
// out of #doc, as window.__blocksOf.
const lendBlocks = (drv) => drv.eval(() => {
  const { docBlocks } = window.__pageModules['js/doc-blocks.js'];
  window.__blocksOf = (name) => docBlocks().filter((b) => !name || b.localName === name);
});

// How many blocks are laid out, and the block in the middle of the view with its offset.
const layout = (drv) => drv.eval(() => {
  const blocks = window.__blocksOf();
  // The block at the middle of the view; from a margin between two blocks,
  // the next one down.
  let top = null;
  for (let y = innerHeight / 2; !top && y < innerHeight / 2 + 120; y += 8) {
    top = document.elementFromPoint(innerWidth / 2, y)?.closest('#doc > *') ?? null;
  }
  return {
    shown: blocks.filter((b) => b.getClientRects().length > 0).length,
    total: blocks.length,
    top: top && !top.classList.contains('gap') ? top.textContent.slice(0, 24) : null,
    offset: top ? Math.round(top.getBoundingClientRect().top) : null,
    y: Math.round(window.scrollY),
  };
});

const key = (d, combo) => d.x('xdotool', ['key', '--clearmodifiers', combo]);
const clipboard = async (d) => (await d.x('xclip', ['-o', '-selection', 'clipboard'], { allowFail: true })).stdout;

test('a very long document keeps the blocks near the view laid out; keys move through it and the place and selection hold', async (t) => {
  const d = await desktop(t, { files: { 'long.md': DOC } });
  const drv = await d.driver([d.path('long.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('long.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  await waitFor(() => revealCall(drv, 'allRevealed'), { timeout: 120000, interval: 200, what: 'every block to be shown once' });
  await lendBlocks(drv);
  const folded = await layout(drv);
  assert.equal(folded.total, 3000);
  assert.ok(folded.shown < 300, `${folded.shown} blocks stay laid out`);

  // Real keys: focus the document, then PageDown moves the view a screen at a
  // time, each landing on laid-out text.
  await click(d, drv, id, '#doc > p');
  let last = await layout(drv);
  for (let i = 0; i < 3; i++) {
    await key(d, 'Next');
    last = await waitFor(async () => {
      const now = await layout(drv);
      return now.y > last.y && now.top ? now : null;
    }, { what: `PageDown ${i + 1} to move the view onto text` });
  }

  // End reaches the last section; folding the blocks behind does not move it.
  await key(d, 'End');
  const end = await waitFor(() => drv.eval(() => {
    const r = window.__blocksOf('p').at(-1).getBoundingClientRect();
    return r.height > 0 && r.bottom <= innerHeight && r.bottom > 0 ? Math.round(r.top) : null;
  }), { what: 'the last paragraph in view' });
  await waitFor(() => drv.eval(() => window.__blocksOf('h2')[0].getClientRects().length === 0),
    { timeout: 15000, what: 'the first heading folded' });
  const endNow = await drv.eval(() => Math.round(window.__blocksOf('p').at(-1).getBoundingClientRect().top));
  assert.ok(Math.abs(endNow - end) <= 1, `the last paragraph stayed where it was (${end} → ${endNow})`);

  // A selection across three blocks there (a paragraph, a code block, the
  // start of the next) survives a trip to the top and back, and copies as
  // selected: the blocks between its ends may fold meanwhile, and the copy
  // still holds them, without the code block's labels.
  const selected = await drv.eval(() => {
    const ps = window.__blocksOf('p');
    const range = document.createRange();
    range.setStart(ps.at(-2).firstChild, 0);
    range.setEnd(ps.at(-1).firstChild, 6);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const code = ps.at(-1).previousElementSibling.querySelector('code');
    return [ps.at(-2).textContent, code.textContent, ps.at(-1).textContent.slice(0, 6)].join('\n\n');
  });
  await key(d, 'Home');
  await waitFor(async () => (await layout(drv)).y === 0, { what: 'the view at the top' });
  await waitFor(() => drv.eval(() => window.__blocksOf('p').slice(-300, -250).every((p) => p.getClientRects().length === 0)),
    { timeout: 15000, what: 'blocks near the end, outside the selection, folded' });
  await key(d, 'ctrl+c');
  await waitFor(async () => (await clipboard(d)) === selected, { what: 'the selection on the clipboard' });

  // Select all and copy: the whole document, folded blocks and all. (A
  // click elsewhere than the first: the pointer rests there.)
  await click(d, drv, id, '#doc > p:nth-of-type(2)');
  await waitFor(() => drv.eval(() => window.__blocksOf('p').at(-1).getClientRects().length === 0),
    { timeout: 15000, what: 'the end folded once the selection is gone' });
  await key(d, 'ctrl+a');
  await key(d, 'ctrl+c');
  const all = await waitFor(async () => {
    const text = await clipboard(d);
    return text.includes('End of section 599.') ? text : null;
  }, { timeout: 60000, what: 'the whole document on the clipboard' });
  for (const part of ['Opening words of section 0', 'Section 300', 'const s299_0 = 0;']) assert.ok(all.includes(part), part);
});
