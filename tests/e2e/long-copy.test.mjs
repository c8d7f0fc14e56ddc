// Copying from a long document in the real program, with real keys and mouse
// (xdotool) and the real clipboard (xclip): a click, forty PageDowns and a
// Shift+click copy everything between, though the blocks between were folded
// away meanwhile; Ctrl+A, Ctrl+C copies the document's text and nothing of the
// page around it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click, clickInView } from './pointer.mjs';
import { contentsEntry } from './contents.mjs';
import { sectionsMarkdown, sectionsText } from '../page/sections.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};
const SECTIONS = 720; // 3,600 top-level blocks: the document folds

const key = (d, ...keys) => d.x('xdotool', ['key', '--clearmodifiers', '--delay', '60', ...keys]);
const clipboard = async (d) => (await d.x('xclip', ['-o', '-selection', 'clipboard'], { allowFail: true })).stdout;
// xclip stays behind to own the clipboard: its output must not hold ours open.
const setClipboard = (d, text) => d.x('sh', ['-c', `printf %s '${text}' | xclip -selection clipboard >/dev/null 2>&1`]);

async function copied(d, t = null) {
  await setClipboard(d, '(nothing copied)');
  await waitFor(async () => (await clipboard(d)) === '(nothing copied)', { what: 'the marker on the clipboard' });
  const started = Date.now();
  await key(d, 'ctrl+c');
  const text = await waitFor(async () => {
    const now = await clipboard(d);
    return now !== '(nothing copied)' ? now : null;
  }, { timeout: 30000, what: 'the copy on the clipboard' });
  t?.diagnostic(`Ctrl+C to the clipboard read back: ${Date.now() - started} ms`);
  return text;
}

function difference(got, want) {
  let i = 0;
  while (i < got.length && got[i] === want[i]) i++;
  return `at ${i} of ${want.length}: got ${JSON.stringify(got.slice(i, i + 60))}, want ${JSON.stringify(want.slice(i, i + 60))}`;
}

async function openFolded(t) {
  const d = await desktop(t, { files: { 'long.md': sectionsMarkdown(SECTIONS) } });
  const drv = await d.driver([d.path('long.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('long.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  await waitFor(() => drv.eval(() => window.__pageModules['js/reveal.js'].allRevealed()),
    { timeout: 120000, interval: 200, what: 'every block to be shown once' });
  // The document's top-level blocks of one kind, shown or kept out of #doc.
  await drv.eval(() => {
    const { docBlocks } = window.__pageModules['js/doc-blocks.js'];
    window.__blocksOf = (name) => docBlocks().filter((b) => b.localName === name);
  });
  return { d, drv, id };
}

const headingAt = (drv, n) => drv.eval((k) => {
  const r = window.__blocksOf('h2')[k - 1].getBoundingClientRect();
  return r.height > 0 ? { x: r.left + 2, y: Math.round(r.top + r.height / 2) } : null;
}, n);

test('a click, forty PageDowns and a Shift+click copy all the text between, folded meanwhile', async (t) => {
  const { d, drv, id } = await openFolded(t);
  await click(d, drv, id, await contentsEntry(drv, 99));
  // Clicked once it stands still, as a reader clicks what they see.
  let start = null;
  await waitFor(async () => {
    const now = await headingAt(drv, 100);
    const still = now && start && now.y === start.y && now.y > 72 && now.y < 300;
    start = now;
    return still;
  }, { interval: 300, what: 'section 100 at rest near the top' });
  await clickInView(d, drv, id, start);
  assert.equal(await drv.eval(() => getSelection().anchorNode?.textContent), 'Section 100', 'the caret is in the heading');
  for (let i = 0; i < 4; i++) await key(d, ...Array(10).fill('Next'));
  await waitFor(() => drv.eval(() => window.__blocksOf('p')[100].getClientRects().length === 0),
    { timeout: 30000, what: 'the blocks after the click folded' });
  const end = await drv.eval(() => {
    const p = [...document.querySelectorAll('#doc > p')].find((el) => {
      const r = el.getBoundingClientRect();
      return r.height > 0 && r.top > innerHeight / 3;
    });
    const r = p.getBoundingClientRect();
    return { x: r.left + 40, y: Math.round(r.top + 8), section: Number(/section (\d+)/.exec(p.textContent)[1]) };
  });
  await clickInView(d, drv, id, end, { shift: true });
  const text = await copied(d);
  const through = sectionsText(100, end.section + 1);
  assert.ok(end.section > 110, `the Shift+click was in section ${end.section}`);
  assert.ok(text.startsWith('Section 100\n\nWords of section 100'), `the copy starts at the click: ${JSON.stringify(text.slice(0, 40))}`);
  assert.ok(through.startsWith(text), `the copy is the text from the click on: ${difference(text, through)}`);
  assert.ok(text.length > sectionsText(100, end.section).length, `the copy reaches section ${end.section}: ${text.length} characters`);
});

test('Ctrl+A, Ctrl+C in a folded document copies exactly the document text', async (t) => {
  const { d, drv, id } = await openFolded(t);
  await click(d, drv, id, '#doc > p:nth-of-type(2)');
  await key(d, 'ctrl+a');
  const text = await copied(d, t);
  const want = sectionsText(1, SECTIONS + 1);
  // Over a quarter of a million characters: the page hands it to the program
  // in parts, which the program joins and puts on the clipboard itself.
  assert.ok(want.length > 256 * 1024, `${want.length} characters: the copy goes in parts`);
  assert.ok(text === want, `${text.length} characters copied, ${difference(text, want)}`);
});
