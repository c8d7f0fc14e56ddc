// Start-up: the program shows the main window at once, in the background of
// the theme its page showed last, and the page draws the document into it; the
// dump mode runs beside a running instance without touching it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';
import { programUnder } from './procs.mjs';

test('started with a file, the window appears at once and then shows the document', async (t) => {
  const d = await desktop(t, { files: { 'notes.md': '# Notes\n\nSome text.\n' } });
  d.launch([d.path('notes.md')]);
  // The program shows the main window itself as soon as it exists; the page
  // titles it once the document is drawn.
  const id = await waitFor(async () => (await d.windows('.'))[0], { what: 'the first visible window', interval: 20 });
  assert.equal(await d.waitForTitle('notes.md' + TITLE_SUFFIX), id);
  const g = await d.geometry(id);
  assert.deepEqual([g.width, g.height], [1100, 820]);
  // Centred on the 1920x1080 screen (frame included, so allow its size).
  assert.ok(Math.abs(g.x + g.width / 2 - 960) < 40 && Math.abs(g.y + g.height / 2 - 540) < 60, JSON.stringify(g));
  assert.equal((await d.windows()).length, 1);
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the window to have the focus' });
});

// The window and the page are drawn without GL, so the toolkit's GL, which
// loads the display's GL driver as the display opens, is left unset; and the
// engine, which finds it so, is not heard saying it.
test('the program draws the document without loading a GL driver for the toolkit, and says nothing of it', async (t) => {
  const d = await desktop(t, { files: { 'notes.md': '# Notes\n\nSome text.\n' } });
  const run = d.launch([d.path('notes.md')]);
  await d.waitForTitle('notes.md' + TITLE_SUFFIX);
  const program = programUnder(run.pid);
  assert.ok(program, 'the program runs');
  const glx = readFileSync(`/proc/${program}/maps`, 'utf8').split('\n').filter((line) => /\/libGLX_[^/]*$/.test(line));
  assert.deepEqual(glx, []);
  assert.doesNotMatch(run.output, /WARNING|CRITICAL/);
});

// Before its page draws, a window shows the background of the theme the page
// showed last: a page that never draws makes that visible.
test('the window opens in the background of the theme the page showed last', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n' } });
  const blank = { TALLOWEN_PAGE_DIR: join(ROOT, 'tests', 'e2e', 'fixtures', 'blank-page') };
  const centre = async (env) => {
    const run = d.launch([], { env });
    const id = await waitFor(async () => (await d.windows('.'))[0], { what: 'the blank window' });
    const g = await d.geometry(id);
    const colour = await waitFor(async () => {
      const { stdout } = await d.x('/usr/bin/python3', [join(ROOT, 'tests', 'e2e', 'tools', 'pixel.py'), String(g.x + g.width / 2), String(g.y + g.height / 2)]);
      return stdout.trim() === '#000000' ? '' : stdout.trim(); // not mapped yet: nothing there
    }, { what: 'the window to be drawn' });
    await d.closeWindow(id);
    await run.wait();
    return colour;
  };
  assert.equal(await centre(blank), '#f7f9fa', 'nothing kept yet: the light theme of this desktop');

  const drv = await d.driver([d.path('a.md')]);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent), { what: 'the document' });
  await drv.eval(() => document.querySelector('#btn-theme').click());
  await waitFor(async () => (await readFile(join(d.env.XDG_CONFIG_HOME, 'tallowenmd', '.page-theme'), 'utf8').catch(() => '')) === 'dark\n',
    { what: 'the dark theme to be kept' });
  await drv.close();

  assert.equal(await centre(blank), '#0b0f12', 'the dark theme\'s background');
});

// The reader asked for a document that cannot be opened: the window says which
// and why, in the interface language, and standard error has one line.
test('a start-up document that cannot be opened is named on the empty page, and on standard error', async (t) => {
  const d = await desktop(t, { files: { 'dir/x.md': '# X\n' } });
  for (const [name, reason] of [['missing.md', 'File not found'], ['dir', 'Not a file']]) {
    const drv = await d.driver([d.path(name)]);
    const notice = await waitFor(() => drv.eval(() => {
      const box = document.querySelector('#open-problem');
      return box && !box.hidden && box.textContent;
    }), { what: `the notice for ${name}` });
    // The desktop's language here is English.
    assert.equal(notice, `Open failed: ${reason}: ${d.path(name)}`);
    assert.equal(await drv.eval(() => document.body.classList.contains('is-empty')), true);
    await drv.close();
  }
  const run = d.launch([d.path('missing.md')]);
  const id = await waitFor(async () => (await d.windows('.'))[0], { what: 'the window' });
  await waitFor(() => run.output.includes(`[open] ${d.path('missing.md')}: No such file or directory (os error 2)\n`),
    { what: `the line on standard error: ${run.output}` });
  await d.closeWindow(id);
  assert.equal((await run.wait()).code, 0);
});

test('a page that never reveals its window still has it shown and focused', async (t) => {
  const d = await desktop(t);
  d.launch([], { env: { TALLOWEN_PAGE_DIR: join(ROOT, 'tests', 'e2e', 'fixtures', 'silent-page') } });
  const id = await waitFor(async () => (await d.windows('.'))[0], { what: 'the main window to be shown' });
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
