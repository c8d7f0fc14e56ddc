// Reading from the keyboard in the real program, with real keys: after a
// contents click the keys move the document, not the contents column; the
// skip link takes the document two presses from the start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click } from './pointer.mjs';
import { contentsSize } from './contents.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

// A contents column many times its own height.
const DOC = Array.from({ length: 160 }, (_, i) => `## Part ${i}\n\nWords of part ${i}. ${'More words to read here. '.repeat(12)}`).join('\n\n');

const key = (d, combo) => d.x('xdotool', ['key', '--clearmodifiers', combo]);

const view = (drv) => drv.eval(() => ({
  y: Math.round(scrollY),
  max: document.documentElement.scrollHeight - innerHeight,
  column: Math.round(document.querySelector('#toc').scrollTop),
}));

async function openDoc(t) {
  const d = await desktop(t, { files: { 'parts.md': DOC } });
  const drv = await d.driver([d.path('parts.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('parts.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  return { d, drv, id };
}

test('after a contents click, PageDown, End and Home move the document, not the contents column', async (t) => {
  const { d, drv, id } = await openDoc(t);
  await waitFor(async () => (await contentsSize(drv)) === 160, { what: 'the contents listed' });
  await click(d, drv, id, '#toc a[href="#h-40-Part-40"]');
  await waitFor(() => drv.eval(() => Math.abs(document.getElementById('h-40-Part-40').getBoundingClientRect().top - 72) < 2),
    { what: 'the heading under the header' });
  // The view at rest before the first key.
  let before = await waitFor(async () => {
    const a = await view(drv);
    const b = await view(drv);
    return a.y === b.y ? b : null;
  }, { what: 'the glide to end' });
  const steps = [
    ['Next', (now) => now.y > before.y + 300],
    ['End', (now) => now.y >= now.max - 1],
    ['Home', (now) => now.y === 0],
  ];
  for (const [name, moved] of steps) {
    await key(d, name);
    before = await waitFor(async () => {
      const now = await view(drv);
      return moved(now) ? now : null;
    }, { what: `${name} to move the document (from ${JSON.stringify(before)})` });
  }
});

test('the Tab order reaches the document in two presses, and the reading keys work from there', async (t) => {
  const { d, drv } = await openDoc(t);
  const focus = () => drv.eval(() => {
    const el = document.activeElement;
    return { id: el.id, inDoc: document.querySelector('#doc').contains(el) };
  });
  await key(d, 'Tab');
  await waitFor(async () => (await focus()).id === 'skip-link', { what: 'the skip link to take the first Tab' });
  await key(d, 'Return');
  await waitFor(async () => (await focus()).inDoc, { what: 'the focus in the document' });
  const start = await view(drv);
  await key(d, 'j');
  await waitFor(async () => (await view(drv)).y > start.y, { what: 'j to scroll a line' });
  await key(d, 'bracketright');
  await waitFor(() => drv.eval(() => Math.abs(document.getElementById('h-1-Part-1').getBoundingClientRect().top - 72) < 2
    && document.activeElement.id === 'h-1-Part-1'), { what: '] to reach the next heading' });

  // The toolbar lies within the page's scroll padding: a Tab onto one of its
  // buttons must not scroll the document to bring it below the padding.
  // (Once every block is shown: until then the end moves as they are.)
  await waitFor(() => drv.eval(() => window.__pageModules['js/reveal.js'].allRevealed()), { timeout: 60000, what: 'every block shown' });
  await key(d, 'shift+G');
  const end = await waitFor(async () => {
    const now = await view(drv);
    return now.y >= now.max - 1 ? now : null;
  }, { what: 'G to reach the end' });
  await drv.eval(() => document.getElementById('skip-link').focus());
  await key(d, 'Tab');
  await waitFor(async () => (await focus()).id === 'btn-open', { what: 'the open button to take the Tab' });
  assert.equal((await view(drv)).y, end.y, 'the view stays');
});

// The engine takes Ctrl+End for the caret a click leaves in the text, and the
// view did not move at all.
test('after a click in the text, Ctrl+End and Ctrl+Home move the document to its end and top', async (t) => {
  const { d, drv, id } = await openDoc(t);
  await click(d, drv, id, '#doc > p');
  for (const [combo, there] of [['ctrl+End', (now) => now.y >= now.max - 1], ['ctrl+Home', (now) => now.y === 0]]) {
    await key(d, combo);
    await waitFor(async () => there(await view(drv)), { what: `${combo} to move the document` });
  }
});
