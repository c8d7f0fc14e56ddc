// The external-change watch: file_stamp polling on a fake clock, the file bar,
// Dismiss by version, Refresh and its failure, and stale answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';

const A = '/docs/a.md';
const B = '/docs/b.md';
const CHANGED = '文件已在外部被修改，当前显示的还是旧内容。';
const DELETED = '这个文件在磁盘上已经不存在了（被删除或移走）。';
const BACK = '文件又出现在磁盘上了，当前显示的还是旧内容。';

const shared = useBrowser();
const { open } = shared;

// A reader on a fake clock that has opened A at start-up and taken its baseline.
async function readerWithDoc(files = { [A]: '# A\n\nfirst version', [B]: '# B\n\nother file' }) {
  const reader = await open({
    host: { files, answers: { cli_file: A } },
    beforeLoad: (page) => page.clock.install(),
  });
  const { page } = reader;
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'file_stamp'));
  return reader;
}

const stampCalls = (page) => page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'file_stamp').length);
const barText = (page) => page.evaluate(() => (document.querySelector('#filebar').hidden ? null : document.querySelector('#filebar-msg').textContent));

// The test side of the disk: a save gives new content and a new stamp.
const save = (page, path, text, stamp) => page.evaluate(([p, t, s]) => {
  window.__fakeHost.files[p] = t;
  window.__fakeHost.stamps[p] = s;
}, [path, text, stamp]);
const remove = (page, path) => page.evaluate((p) => {
  delete window.__fakeHost.files[p];
  window.__fakeHost.stamps[p] = null;
}, path);

// One poll interval; the answer is a resolved promise, so it lands before the next evaluate.
async function tick(page) {
  await page.clock.runFor(2000);
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
}

async function expectBar(page, text) {
  await waitInPage(page, (want) => {
    const bar = document.querySelector('#filebar');
    return !bar.hidden && document.querySelector('#filebar-msg').textContent === want
      && document.body.classList.contains('has-filebar');
  }, text);
}

test('a deleted file is announced at the next tick, and its return after Dismiss as a change', async () => {
  const { page, errors } = await readerWithDoc();
  await tick(page);
  assert.equal(await barText(page), null, 'an unchanged file raises nothing');

  await remove(page, A);
  const before = await stampCalls(page);
  await tick(page);
  assert.equal(await stampCalls(page), before + 1);
  await expectBar(page, DELETED);

  await page.click('#filebar-dismiss');
  assert.equal(await barText(page), null);
  assert.equal(await page.evaluate(() => document.body.classList.contains('has-filebar')), false);
  await tick(page);
  assert.equal(await barText(page), null, 'the dismissed deletion stays quiet');

  await save(page, A, '# A\n\nback again', 5000);
  await tick(page);
  await expectBar(page, CHANGED);
  assert.deepEqual(errors, []);
});

test('a second save while the bar shows is polled; Dismiss quiets the version shown, a later one speaks again', async () => {
  const { page } = await readerWithDoc();
  await save(page, A, 'second version', 2000);
  await tick(page);
  await expectBar(page, CHANGED);

  await save(page, A, 'third version', 3000);
  const shown = await stampCalls(page);
  await tick(page);
  assert.equal(await stampCalls(page), shown + 1, 'the bar follows the file');
  await page.click('#filebar-dismiss');
  await tick(page);
  assert.equal(await barText(page), null, 'the dismissed version is the one on disk');

  await save(page, A, 'fourth version', 4000);
  await tick(page);
  await expectBar(page, CHANGED);
  await page.click('#filebar-dismiss');
  // Going back to the first stamp: nothing to say.
  await save(page, A, '# A\n\nfirst version', 1000);
  await tick(page);
  assert.equal(await barText(page), null, 'the baseline stamp is not a change');
});

test('a hidden page does not poll and announces a change made meanwhile when shown again', async () => {
  const { page } = await readerWithDoc();
  await page.evaluate(() => {
    window.__visibility = 'hidden';
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => window.__visibility });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.__visibility === 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const before = await stampCalls(page);
  await save(page, A, 'edited while minimized', 2000);
  await tick(page);
  await tick(page);
  await tick(page);
  assert.equal(await stampCalls(page), before);
  assert.equal(await barText(page), null);

  await page.evaluate(() => {
    window.__visibility = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await tick(page);
  await expectBar(page, CHANGED);
});

const long = (tag) => `# Long\n\n${Array.from({ length: 200 }, (_, i) => `${tag} paragraph ${i}`).join('\n\n')}`;

// A long document A, wholly shown, scrolled to y. The engine of the desktop
// program does not anchor scrolling, so the page here does not either: what
// holds the reader's line is the page's own doing.
async function readerScrolledTo(y) {
  const reader = await readerWithDoc({ [A]: long('old') });
  const { page } = reader;
  await page.evaluate(async () => {
    document.documentElement.style.overflowAnchor = 'none';
    window.__reveal = await import('/src/js/reveal.js');
  });
  // The reader's place is a pixel only once nothing above it is still to come.
  await waitInPage(page, () => window.__reveal.allRevealed(), undefined, 15000);
  await page.evaluate((top) => window.scrollTo({ top, behavior: 'instant' }), y);
  await waitInPage(page, (top) => window.scrollY === top, y);
  return reader;
}

// Where the paragraph at the middle of the view is drawn, and which it is.
const lineInView = (page) => page.evaluate(() => {
  const p = [...document.querySelectorAll('#doc p')].find((el) => el.getBoundingClientRect().bottom > window.innerHeight / 2);
  return { text: p.textContent, top: Math.round(p.getBoundingClientRect().top) };
});

test('the file bar comes and goes without moving the text in view', async () => {
  const { page } = await readerScrolledTo(1500);
  const before = await lineInView(page);
  await save(page, A, long('new'), 2000);
  await tick(page);
  await expectBar(page, CHANGED);
  assert.deepEqual(await lineInView(page), before, 'when the bar shows');
  await page.$eval('#filebar-dismiss', (button) => button.click());
  assert.equal(await barText(page), null);
  assert.deepEqual(await lineInView(page), before, 'when it is dismissed');
});

test('Refresh reloads the new text at the same scroll position and restarts from a new baseline', async () => {
  const { page } = await readerScrolledTo(1500);
  await save(page, A, long('new'), 2000);
  await tick(page);
  await expectBar(page, CHANGED);

  // A DOM click: Playwright's own click would scroll the button into view first.
  await page.$eval('#filebar-refresh', (button) => button.click());
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('new paragraph 0'));
  // The new text is shown in parts, as an open is; the place is held as each part comes.
  await waitInPage(page, () => window.scrollY === 1500 && window.__reveal.allRevealed(), undefined, 15000)
    .catch(async () => assert.fail(`after Refresh the view is at ${await page.evaluate(() => JSON.stringify({
      y: window.scrollY, revealed: window.__reveal.allRevealed(), place: window.__reveal.readingPlace(),
    }))}`));
  assert.equal(await barText(page), null);
  const reads = await page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'read_md').length);
  assert.equal(reads, 2);

  await tick(page);
  await tick(page);
  assert.equal(await barText(page), null, 'the reloaded version is the new baseline');
  assert.equal(await page.evaluate(() => window.scrollY), 1500);
});

test('a failed Refresh keeps the old text and the notice, says why, and the notice follows the file back', async () => {
  const { page } = await readerWithDoc();
  await remove(page, A);
  await tick(page);
  await expectBar(page, DELETED);

  await page.click('#filebar-refresh');
  await waitInPage(page, (path) => document.querySelector('#toast')?.textContent
    === `刷新失败：找不到文件：${path}`, A);
  assert.match(await page.textContent('#doc'), /first version/);
  await expectBar(page, DELETED);

  await tick(page);
  await expectBar(page, DELETED);
  await save(page, A, 'recreated', 7000);
  await tick(page);
  await expectBar(page, BACK);
});

// Each row is a sequence of steps on the disk and the bar, with what the bar
// must say after each poll: whatever happened, one poll later it tells the
// file as it is now, against the version on screen.
const SEQUENCES = [
  ['edited, deleted, Refresh, recreated, Refresh',
    ['edit', CHANGED], ['delete', DELETED], ['refresh', DELETED], ['recreate', BACK], ['refresh', null]],
  ['deleted, recreated, Dismiss, edited',
    ['delete', DELETED], ['recreate', BACK], ['dismiss', null], ['edit', CHANGED]],
  ['deleted, then moved back unchanged', ['delete', DELETED], ['restore', null]],
  ['edited, deleted, Dismiss, recreated', ['edit', CHANGED], ['delete', DELETED], ['dismiss', null], ['recreate', CHANGED]],
  ['deleted and Dismissed stays quiet while gone', ['delete', DELETED], ['dismiss', null], ['wait', null]],
  ['edited, Refresh, deleted', ['edit', CHANGED], ['refresh', null], ['delete', DELETED]],
];

test('the bar follows the file through edits, deletions, returns, Refresh and Dismiss', async () => {
  for (const [name, ...steps] of SEQUENCES) {
    const { page, close } = await readerWithDoc();
    let stamp = 1000;
    for (const [step, want] of steps) {
      if (step === 'edit' || step === 'recreate') await save(page, A, `version ${stamp += 1000}`, stamp);
      else if (step === 'delete') await remove(page, A);
      else if (step === 'restore') await save(page, A, '# A\n\nfirst version', 1000);
      else if (step === 'dismiss') await page.click('#filebar-dismiss');
      else if (step === 'refresh') await page.$eval('#filebar-refresh', (button) => button.click());
      if (step === 'refresh') {
        // Refresh reads at once; the bar is settled when the read has.
        await waitInPage(page, () => window.__hostCalls.at(-1).cmd === 'file_stamp');
      }
      await tick(page);
      if (want === null) assert.equal(await barText(page), null, `${name}: after ${step}`);
      else await expectBar(page, want).catch(async () => assert.fail(`${name}: after ${step}: ${await barText(page)}`));
    }
    await close();
  }
});

test('switching the language re-words the bar at once', async () => {
  const { page } = await readerWithDoc();
  await remove(page, A);
  await tick(page);
  await expectBar(page, DELETED);
  await page.evaluate(() => import('/src/js/i18n.js').then((m) => m.setLang('en')));
  assert.equal(await barText(page), 'This file no longer exists on disk (deleted or moved).');
  const reload = await page.evaluate(() => import('/src/js/strings.js').then((m) => m.STRINGS.en.refresh));
  assert.equal(await page.textContent('#filebar-refresh'), reload);
});

test('no false notice while a reload or another document is still being opened', async () => {
  const { page } = await readerWithDoc();
  // Refresh with a slow render: the old baseline must not announce the version being loaded.
  await save(page, A, 'second version', 2000);
  await tick(page);
  await expectBar(page, CHANGED);
  await page.evaluate(() => window.__fakeHost.hold('render_md'));
  await page.click('#filebar-refresh');
  await waitInPage(page, () => window.__fakeHost.heldCount('render_md') === 1);
  await tick(page);
  await tick(page);
  assert.equal(await barText(page), null);
  await page.evaluate(() => window.__fakeHost.release('render_md'));
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('second version'));
  await tick(page);
  assert.equal(await barText(page), null);

  // Another document whose stamp differs from A's baseline, opened slowly.
  await save(page, B, '# B\n\nother file', 9000);
  await page.evaluate(() => window.__fakeHost.hold('render_md'));
  await page.evaluate((b) => window.__HOST__.__emit('open-file', b), B);
  await waitInPage(page, () => window.__fakeHost.heldCount('render_md') === 1);
  await tick(page);
  await tick(page);
  assert.equal(await barText(page), null);
  await page.evaluate(() => window.__fakeHost.release('render_md'));
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('other file'));
  await tick(page);
  assert.equal(await barText(page), null);
  const last = await page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'file_stamp').at(-1).args.path);
  assert.equal(last, B, 'the watch follows the new document');
});

test('answers for a document no longer open are dropped', async () => {
  const { page } = await readerWithDoc();
  // A tick in flight while another document opens.
  await remove(page, A);
  await page.evaluate(() => window.__fakeHost.hold('file_stamp'));
  await tick(page);
  await waitInPage(page, () => window.__fakeHost.heldCount('file_stamp') === 1);
  await page.evaluate((b) => window.__HOST__.__emit('open-file', b), B);
  await waitInPage(page, () => window.__fakeHost.heldCount('file_stamp') === 2);
  await page.evaluate(() => window.__fakeHost.release('file_stamp'));
  await tick(page);
  assert.equal(await barText(page), null, "A's deletion is not announced over B");

  // A baseline still in flight when the next document opens: one interval, not two.
  await page.evaluate(() => {
    window.__fakeHost.files['/docs/c.md'] = '# C';
    window.__fakeHost.hold('file_stamp');
  });
  await page.evaluate(() => window.__HOST__.__emit('open-file', '/docs/c.md'));
  await waitInPage(page, () => window.__fakeHost.heldCount('file_stamp') === 1);
  await page.evaluate((a) => { window.__fakeHost.files[a] = '# A again'; window.__HOST__.__emit('open-file', a); }, A);
  await waitInPage(page, () => window.__fakeHost.heldCount('file_stamp') === 2);
  await page.evaluate(() => window.__fakeHost.release('file_stamp'));
  const settled = await stampCalls(page);
  await tick(page);
  assert.equal(await stampCalls(page), settled + 1, 'one poll per tick');
  assert.equal(await barText(page), null);
});
