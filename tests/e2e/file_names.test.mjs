// File names are bytes: a name that is not UTF-8 (Latin-1 "café" from an old
// archive) opens from the command line, a later launch and a drop, reloads,
// loads its images, and comes back from the recent list. A later launch's
// relative name means the file in that launch's own folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile, readFile, chmod, utimes } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, BIN, ROOT, TITLE_SUFFIX } from './harness.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

// "d\xE9/caf\xE9.md" under the test folder: the folder too, so the image
// beside the document is asked for by a path that is not UTF-8 either.
const RAW_FOLDER = Buffer.from([0x64, 0xe9]);
const RAW_NAME = Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x2e, 0x6d, 0x64]);
// The same path as printf writes it from octal escapes.
const PRINTF_PATH = 'd\\351/caf\\351.md';
// As the page holds it (docs/bridge.md) and as it shows it.
const PAGE_PATH = (dir) => `${dir}/d\udce9/caf\udce9.md`;
const SHOWN_TITLE = 'caf\ufffd.md' + TITLE_SUFFIX;

const rawPath = (dir, ...parts) => Buffer.concat([Buffer.from(dir + '/'), ...parts.flatMap((p, i) => (i ? [Buffer.from('/'), p] : [p]))]);

async function writeLatin1Document(d, text) {
  await mkdir(rawPath(d.dir, RAW_FOLDER), { recursive: true });
  await writeFile(rawPath(d.dir, RAW_FOLDER, RAW_NAME), text);
  await writeFile(rawPath(d.dir, RAW_FOLDER, Buffer.from('pic.png')), await readFile(join(ROOT, 'docs', 'sample-image.png')));
}

// A shell line that runs cmd with its arguments and the raw path last: no
// JavaScript string can carry the bytes into a command line.
const withRawPath = (d, cmd) => `exec ${cmd} "$(printf '%s/${PRINTF_PATH}' '${d.dir}')"`;

// A stand-in for the program that starts it with the raw path added.
async function launcherWithRawPath(d) {
  const file = d.path('launch-raw.sh');
  await writeFile(file, `#!/bin/sh\n${withRawPath(d, `'${BIN}' "$@"`)}\n`);
  await chmod(file, 0o755);
  return file;
}

const statePath = (drv) => drv.eval(() => window.__pageModules['js/state.js'].state.path);
const docText = (drv) => drv.eval(() => document.querySelector('#doc').textContent);
const imageLoaded = (drv) => drv.eval(() => {
  const img = document.querySelector('#doc img');
  return !!img && img.complete && img.naturalWidth > 0;
});

test('a name that is not UTF-8 opens from the command line, loads its image, reloads and reopens from the recent list', async (t) => {
  const d = await desktop(t);
  await writeLatin1Document(d, '# Caf\u00e9\n\nfirst version\n\n![pic](pic.png)\n');
  const drv = await d.driver([], { env: PAGE_ENV, bin: await launcherWithRawPath(d) });
  await d.waitForTitle(SHOWN_TITLE);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  assert.equal(await statePath(drv), PAGE_PATH(d.dir));
  assert.match(await docText(drv), /first version/);
  assert.equal(await drv.eval(() => document.querySelector('#fname').textContent), 'caf\ufffd.md');
  await waitFor(() => imageLoaded(drv), { what: 'the image beside the document' });

  // The watch polls the same path: an edit raises the bar, Refresh reads it.
  await writeFile(rawPath(d.dir, RAW_FOLDER, RAW_NAME), '# Caf\u00e9\n\nsecond version\n');
  const later = new Date(Date.now() + 60_000);
  await utimes(rawPath(d.dir, RAW_FOLDER, RAW_NAME), later, later);
  await waitFor(() => drv.eval(() => !document.querySelector('#filebar').hidden), { what: 'the changed notice' });
  await drv.eval(() => document.querySelector('#filebar-refresh').click());
  await waitFor(async () => /second version/.test(await docText(drv)), { what: 'the new text after Refresh' });
  await drv.close();

  // A fresh program on the empty page: the recent entry shows the name
  // readably and opens the same file.
  const again = await d.driver([], { env: PAGE_ENV });
  await waitFor(() => again.eval(() => document.querySelectorAll('#recent .recent-item').length > 0),
    { what: 'the recent list on the empty page' });
  const row = await again.eval(() => {
    const r = document.querySelector('#recent .recent-item');
    return [r.querySelector('.rn').textContent, r.querySelector('.rp').textContent];
  });
  assert.deepEqual(row, ['caf\ufffd.md', `${d.dir}/d\ufffd/caf\ufffd.md`]);
  await again.eval(() => { document.querySelector('#recent .recent-item').click(); return true; });
  await waitFor(async () => /second version/.test(await docText(again)), { what: 'the document from the recent list' });
  assert.equal(await statePath(again), PAGE_PATH(d.dir));
  await d.waitForTitle(SHOWN_TITLE);
});

test('a name that is not UTF-8 opens from a later launch and from a drop', async (t) => {
  const d = await desktop(t);
  await writeLatin1Document(d, '# Caf\u00e9\n\nhanded over\n');
  const primary = d.launch([], { env: PAGE_ENV });
  const main = await waitFor(async () => (await d.windows())[0], { what: 'the empty main window' });

  const later = d.start('/bin/sh', ['-c', withRawPath(d, `'${BIN}'`)]);
  assert.equal((await later.wait()).code, 0);
  assert.equal(await d.waitForTitle(SHOWN_TITLE), main);
  assert.equal(primary.done, false);

  // Dropped on an automation instance, whose page the test can read.
  const drv = await d.driver([], { env: PAGE_ENV });
  const drop = await waitFor(async () => {
    for (const id of await d.windows('^Tallowen\\.md$')) if (id !== main) return id;
    return null;
  }, { what: 'the driven empty window' });
  await waitFor(() => drv.eval(() => document.querySelectorAll('#langs button').length === 4), { what: 'boot' });
  const source = d.start('/bin/sh', ['-c', withRawPath(d, `/usr/bin/python3 '${join(ROOT, 'tests', 'e2e', 'tools', 'drag-source.py')}' 1500 100`)]);
  await d.dragOnto(await d.waitForTitle('drag source'), drop);
  await waitFor(() => drv.eval(() => document.body.classList.contains('dragging')), { what: 'the drag to reach the window' });
  await d.x('xdotool', ['mouseup', '1']);
  await waitFor(async () => /handed over/.test(await docText(drv)), { what: 'the dropped document' });
  assert.equal(await statePath(drv), PAGE_PATH(d.dir));
  await source.wait(10000);
});

test("a later launch's relative name opens the file in that launch's own folder", async (t) => {
  const d = await desktop(t, { files: { 'elsewhere/notes.md': '# Notes\n' } });
  d.launch([]);
  const main = await waitFor(async () => (await d.windows())[0], { what: 'the empty main window' });
  // The running program's folder has no notes.md; the later launch's has.
  const later = d.launch(['notes.md'], { cwd: d.path('elsewhere') });
  assert.equal((await later.wait()).code, 0);
  assert.equal(await d.waitForTitle('notes.md' + TITLE_SUFFIX), main);
});
