// Start-up: the window appears only once its page has drawn the document; a
// page that never reveals is shown by the program; the dump mode runs beside a
// running instance without touching it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';

test('started with a file, the window appears only after the page has opened it', async (t) => {
  const d = await desktop(t, { files: { 'notes.md': '# Notes\n\nSome text.\n' } });
  const started = Date.now();
  d.launch([d.path('notes.md')]);
  // The page titles the window before it reveals it, so a window that becomes
  // visible already carries the document's title, unless the program's own
  // delayed show came first because the page took longer than 1.5 s (a loaded
  // machine): then the title must follow.
  const id = await waitFor(async () => (await d.windows())[0], { what: 'the first visible window', interval: 20 });
  const firstTitle = await d.title(id);
  if (firstTitle !== 'notes.md' + TITLE_SUFFIX) {
    assert.ok(Date.now() - started >= 1500, `visible untitled after ${Date.now() - started} ms`);
    assert.equal(await d.waitForTitle('notes.md' + TITLE_SUFFIX), id);
  }
  const g = await d.geometry(id);
  assert.deepEqual([g.width, g.height], [1100, 820]);
  // Centred on the 1920x1080 screen (frame included, so allow its size).
  assert.ok(Math.abs(g.x + g.width / 2 - 960) < 40 && Math.abs(g.y + g.height / 2 - 540) < 60, JSON.stringify(g));
  assert.equal((await d.windows()).length, 1);
});

test('a page that never reveals its window is shown and focused after 1.5 s', async (t) => {
  const d = await desktop(t);
  const started = Date.now();
  d.launch([], { env: { TALLOWEN_PAGE_DIR: join(ROOT, 'tests', 'e2e', 'fixtures', 'silent-page') } });
  const id = await waitFor(async () => (await d.windows('.'))[0], { what: 'the main window to be shown' });
  // Only a lower bound: a loaded machine may show it later, never earlier.
  assert.ok(Date.now() - started >= 1500, `shown after ${Date.now() - started} ms`);
  assert.equal(await d.title(id), 'Tallowen.md');
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the shown window to have the focus' });
});

test('--dump-html works while an instance runs and does not contact it', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'in.md': '# Title\n\n*x* <script>alert(1)</script>\n' } });
  d.launch([d.path('a.md')]);
  const main = await d.waitForTitle('a.md' + TITLE_SUFFIX);

  const dump = d.launch(['--dump-html', d.path('in.md'), d.path('out.html')]);
  assert.deepEqual(await dump.wait(), { code: 0, signal: null });
  const html = await readFile(d.path('out.html'), 'utf8');
  assert.match(html, /<h1[^>]*>Title<\/h1>/);
  assert.match(html, /<em>x<\/em>/);
  assert.doesNotMatch(html, /<script>/);

  // The running instance saw nothing: still one window, same title, and a
  // dump with a missing output folder fails on its own with 101.
  assert.deepEqual(await d.windows(), [main]);
  assert.equal(await d.title(main), 'a.md' + TITLE_SUFFIX);
  const bad = d.launch(['--dump-html', d.path('in.md'), d.path('missing/out.html')]);
  assert.equal((await bad.wait()).code, 101);
  assert.deepEqual(await d.windows(), [main]);
});

test('without a display the program stops with status 101', async (t) => {
  const d = await desktop(t);
  const p = d.launch([], { env: { DISPLAY: ':9999' } });
  const r = await p.wait();
  assert.equal(r.code, 101);
  assert.match(p.output, /^\[app\] building the application failed/m);
});

test('without a session bus each launch runs as its own instance and says so', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  const noBus = { env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${d.path('no-bus')}` } };
  const first = d.launch([d.path('a.md')], noBus);
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  const second = d.launch([d.path('b.md')], noBus);
  await d.waitForTitle('b.md' + TITLE_SUFFIX);
  assert.equal(first.done || second.done, false);
  for (const p of [first, second]) {
    assert.equal(p.output.split('\n').filter((l) => l.startsWith('[single-instance] ')).length, 1, p.output);
  }
});
