// Single instance: later launches hand their command line to the running
// program and end; the first handed-over document goes to an empty main
// window, later ones to document windows cascaded from the main window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { webProcesses } from './procs.mjs';

test('later launches route to main, then to a document window at +26', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  const primary = d.launch([]);
  const main = await waitFor(async () => (await d.windows())[0], { what: 'the empty main window' });
  assert.equal(await d.title(main), 'Tallowen.md');

  const second = d.launch([d.path('a.md')]);
  assert.deepEqual(await second.wait(), { code: 0, signal: null });
  assert.equal(await d.waitForTitle('a.md' + TITLE_SUFFIX), main);

  const third = d.launch([d.path('b.md')]);
  assert.deepEqual(await third.wait(), { code: 0, signal: null });
  const doc = await d.waitForTitle('b.md' + TITLE_SUFFIX);
  assert.notEqual(doc, main);

  const m = await d.geometry(main);
  const g = await d.geometry(doc);
  assert.deepEqual([g.x - m.x, g.y - m.y], [26, 26]);
  assert.deepEqual([g.width, g.height], [1100, 820]);
  assert.equal((await d.windows()).length, 2);
  assert.equal(primary.done, false);
});

test('a later launch without a file only brings main forward; one naming a file that cannot be opened gets a window', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'dir/x.md': '# X\n' } });
  const primary = d.launch([d.path('a.md')]);
  const main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  // Minimized again if the program's own show of a slow first screen raised it.
  await waitFor(async () => {
    if ((await d.windows()).length === 0) return true;
    await d.x('xdotool', ['windowminimize', main]);
    return false;
  }, { what: 'main to be minimized' });

  // Options only: nothing was asked for.
  const later = d.launch(['-x.md', '--flag']);
  assert.equal((await later.wait()).code, 0);
  await waitFor(async () => (await d.windows())[0] === main, { what: 'main to come back' });
  await waitFor(async () => (await d.activeWindow()) === main, { what: 'main to have the focus' });
  assert.equal((await d.windows()).length, 1);
  assert.equal(await d.title(main), 'a.md' + TITLE_SUFFIX);

  // A missing file: its own window, whose page says why (the page test shows
  // the notice), and one line on the running instance's standard error.
  const missing = d.launch([d.path('missing.md')]);
  assert.equal((await missing.wait()).code, 0);
  await waitFor(async () => (await d.windows()).length === 2, { what: 'a window for the missing file' });
  await waitFor(() => primary.output.includes(`[open] ${d.path('missing.md')}: No such file or directory (os error 2)`),
    { what: `the line on standard error: ${primary.output}` });
  assert.equal(await d.title(main), 'a.md' + TITLE_SUFFIX);
});

test('started with a file, the first handed-over document already gets doc-1', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  d.launch([d.path('a.md')]);
  const main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  assert.equal((await d.launch([d.path('b.md')]).wait()).code, 0);
  const doc = await d.waitForTitle('b.md' + TITLE_SUFFIX);
  assert.notEqual(doc, main);
  assert.equal(await d.title(main), 'a.md' + TITLE_SUFFIX);
});

// A later launch only hands its command line over: it loads neither the
// toolkit nor the engine (the dynamic loader names every library it loads).
test('a later launch hands its document over without loading the toolkit or the engine', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  d.launch([d.path('a.md')]);
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  const later = d.launch([d.path('b.md')], { env: { LD_DEBUG: 'files' } });
  assert.deepEqual(await later.wait(), { code: 0, signal: null });
  await d.waitForTitle('b.md' + TITLE_SUFFIX);
  assert.match(later.output, /file=libgio-2\.0\.so/, "the loader's lines are there");
  assert.doesNotMatch(later.output, /file=lib(gtk-3|webkit2gtk|javascriptcoregtk)/);
});

// The launcher leaves the single-instance check to the program it becomes, so
// two first launches at the same moment still end as one instance.
test('two launches at once with none running end as one instance with both documents', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  const both = [d.launch([d.path('a.md')]), d.launch([d.path('b.md')])];
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await d.waitForTitle('b.md' + TITLE_SUFFIX);
  const ended = await waitFor(() => both.find((p) => p.done), { what: 'one launch to hand over and end' });
  assert.deepEqual(await ended.wait(), { code: 0, signal: null });
  assert.equal(both.filter((p) => !p.done).length, 1);
  assert.equal((await d.windows()).length, 2);
});

// A document window is on screen from its creation, in the theme's background,
// and its page reveals it once its first screen is drawn. A window kept hidden
// until then is shown only by the program's fallback 1.5 s later: its page gets
// no animation frames to draw in, so it cannot reveal it first. The host's
// trace says who showed the window.
test('a later document\'s window is on screen at once and revealed by its page, not the fallback', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n\nSome text.\n' } });
  const primary = d.launch([d.path('a.md')], { env: { TALLOWEN_TRACE: '1' } });
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  assert.equal((await d.launch([d.path('b.md')]).wait()).code, 0);
  const doc = await d.waitForTitle('b.md' + TITLE_SUFFIX);
  await waitFor(async () => (await d.activeWindow()) === doc, { what: 'the document window to have the focus' });

  const shows = await waitFor(() => {
    const lines = primary.output.split('\n').filter((l) => /^\[trace\] (mapped|revealed|shown) doc-1 /.test(l));
    return lines.some((l) => l.includes(' revealed ')) && lines.map((l) => l.split(' ')[1]);
  }, { what: 'doc-1\'s page to reveal it' });
  assert.deepEqual(shows, ['mapped', 'revealed', 'shown'], primary.output);
  primary.output.split('\n').forEach((l) => assert.doesNotMatch(l, /^\[(window|page)\]/));
});

// Once a document is open, the program keeps the next window ready, hidden,
// its page loaded: the first later launch already puts it to use, and so does
// every later one. A window kept ready keeps no program running once the
// reader has closed every window.
test('the next document window is kept ready and put to use, and the program still ends with its last window', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n', 'c.md': '# C\n' } });
  const primary = d.launch([d.path('a.md')], { env: { TALLOWEN_TRACE: '1' } });
  const main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  const pagesLoaded = (n) => waitFor(() => primary.output.split('\n').filter((l) => l.startsWith('[trace] load finished ')).length >= n,
    { what: `${n} pages loaded` });
  const putToUse = async (name, label, offset) => {
    assert.equal((await d.launch([d.path(name)]).wait()).code, 0);
    const doc = await d.waitForTitle(name + TITLE_SUFFIX);
    const m = await d.geometry(main);
    const g = await d.geometry(doc);
    assert.deepEqual([g.x - m.x, g.y - m.y], [offset, offset]);
    const shows = primary.output.split('\n').filter((l) => l.includes(` ${label} `)).map((l) => l.split(' ').slice(1, -1).join(' '));
    assert.deepEqual(shows.slice(0, 2), [`put to use ${label}`, `mapped ${label}`], primary.output);
    await waitFor(() => primary.output.includes(`[trace] revealed ${label} `), { what: `${label}'s page to reveal it` });
  };
  await pagesLoaded(2);  // main, and doc-1 kept ready
  assert.equal((await d.windows()).length, 1, 'the ready window is not shown');
  await putToUse('b.md', 'doc-1', 26);

  await pagesLoaded(3);  // doc-2 kept ready
  assert.equal((await d.windows()).length, 2, 'the ready window is not shown');
  await putToUse('c.md', 'doc-2', 52);

  await pagesLoaded(4);  // doc-3 kept ready
  for (const id of await d.windows()) await d.closeWindow(id);
  assert.deepEqual(await primary.wait(), { code: 0, signal: null });
});

test('a window kept ready whose web process died is not used: the next document gets a new window', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n', 'c.md': '# C\n\nText.\n' } });
  const primary = d.launch([d.path('a.md')], { env: { TALLOWEN_TRACE: '1' } });
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  const before = new Set(webProcesses(primary.pid).map((p) => p.pid));
  assert.equal((await d.launch([d.path('b.md')]).wait()).code, 0);
  await d.waitForTitle('b.md' + TITLE_SUFFIX);
  const withDoc1 = new Set(webProcesses(primary.pid).map((p) => p.pid));
  // The third web process is the ready window's.
  const ready = await waitFor(() => webProcesses(primary.pid).map((p) => p.pid).find((pid) => !before.has(pid) && !withDoc1.has(pid)),
    { what: 'the ready window\'s web process' });
  await waitFor(() => primary.output.split('\n').filter((l) => l.startsWith('[trace] load finished ')).length >= 3, { what: 'its page' });
  process.kill(ready, 'SIGKILL');
  await waitFor(() => /^\[page\] doc-2: the web process (crashed|ended)$/m.test(primary.output), { what: 'the host to see it end' });

  assert.equal((await d.launch([d.path('c.md')]).wait()).code, 0);
  await d.waitForTitle('c.md' + TITLE_SUFFIX);
  assert.match(primary.output, /^\[trace\] mapped doc-3 /m);
  assert.doesNotMatch(primary.output, /put to use doc-2/);
});
