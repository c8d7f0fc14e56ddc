// The change watch and the recent list in the real program: edits and deletions
// made on disk by another program reach the file bar through the real
// file_stamp, and the recent list outlives the process in local storage.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { utimes, unlink } from 'node:fs/promises';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

// The working copy of the page instead of the embedded one, when asked for.
const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

// The bar's texts in the language the page picked from the session's locale.
const pageText = (drv, key) => drv.eval((k) => window.__pageModules['js/strings.js'].STRINGS[document.documentElement.lang][k], key);

// One poll interval is 2000 ms; the deadline leaves room for a loaded machine
// without letting a watch that never polls pass.
const BAR_DEADLINE = 8000;

async function openDoc(t) {
  const d = await desktop(t, { files: { 'a.md': '# Watched\n\nfirst version\n' } });
  const drv = await d.driver([d.path('a.md')], { env: PAGE_ENV });
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  return { d, drv };
}

const barText = (drv) => drv.eval(() => {
  const bar = document.querySelector('#filebar');
  return bar.hidden ? null : document.querySelector('#filebar-msg').textContent;
});

test('an edit on disk raises the bar, and Refresh shows the new text', async (t) => {
  const { d, drv } = await openDoc(t);
  assert.equal(await drv.eval(() => document.visibilityState), 'visible', 'a hidden page would not poll');
  assert.equal(await barText(drv), null);

  await d.write('a.md', '# Watched\n\nsecond version\n');
  // A last-write time well apart from the first, however fast the edit came.
  const later = new Date(Date.now() + 60_000);
  await utimes(d.path('a.md'), later, later);
  const edited = Date.now();
  const changed = await pageText(drv, 'changed');
  await waitFor(async () => (await barText(drv)) === changed, { timeout: BAR_DEADLINE, interval: 100, what: 'the changed notice' });
  t.diagnostic(`bar shown ${Date.now() - edited} ms after the edit`);

  await drv.eval(() => document.querySelector('#filebar-refresh').click());
  await waitFor(() => drv.eval(() => document.querySelector('#doc').textContent.includes('second version')),
    { what: 'the new text after Refresh' });
  assert.equal(await barText(drv), null);
});

test('deleting the open file raises the deleted notice and keeps the text', async (t) => {
  const { d, drv } = await openDoc(t);
  await unlink(d.path('a.md'));
  const deleted = await pageText(drv, 'deleted');
  await waitFor(async () => (await barText(drv)) === deleted, { timeout: BAR_DEADLINE, interval: 100, what: 'the deleted notice' });
  assert.match(await drv.eval(() => document.querySelector('#doc').textContent), /first version/);
});

test('a minimized window does not poll; restored, it announces the edit made meanwhile', async (t) => {
  const { d, drv } = await openDoc(t);
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  // The page shows and focuses its window once the open has settled; a
  // minimize before that would be undone by it.
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the revealed window to take the focus' });
  await d.x('xdotool', ['windowminimize', id]);
  await waitFor(async () => (await drv.eval(() => document.visibilityState)) === 'hidden', { what: 'the page to learn it is hidden' });

  await d.write('a.md', '# Watched\n\nedited while minimized\n');
  const later = new Date(Date.now() + 60_000);
  await utimes(d.path('a.md'), later, later);
  // Nothing can be awaited for an absence: two full poll intervals must pass quietly.
  await new Promise((ok) => setTimeout(ok, 4500));
  assert.equal(await barText(drv), null);

  await d.x('xdotool', ['windowactivate', id], { allowFail: true });
  const changed = await pageText(drv, 'changed');
  await waitFor(async () => (await barText(drv)) === changed, { timeout: BAR_DEADLINE, interval: 100, what: 'the changed notice after restoring' });
});

test('the recent list survives a restart', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# Remembered\n' } });
  const first = d.launch([d.path('a.md')], { env: PAGE_ENV });
  // The page reveals its window only after the open has settled, recent entry
  // included; a title alone could come from the program's own delayed show.
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the revealed window to take the focus' });
  await d.closeWindow(id);
  assert.equal((await first.wait()).code, 0);

  const drv = await d.driver([], { env: PAGE_ENV });
  await waitFor(() => drv.eval(() => document.querySelectorAll('#recent .recent-item').length > 0),
    { what: 'the recent list on the empty page' });
  const rows = await drv.eval(() => [...document.querySelectorAll('#recent .recent-item')]
    .map((row) => [row.querySelector('.rn').textContent, row.querySelector('.rp').textContent]));
  assert.deepEqual(rows, [['a.md', d.path('a.md')]]);
  assert.equal(await drv.eval(() => document.querySelector('#recent').hidden), false);
});
