// The reader page in the real program: the sample document from the command
// line, from the open dialog and from a drop, drawn with highlighting, maths and a diagram;
// screenshots of both themes and of the Chinese and English interface.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};
const SHOTS = join(ROOT, 'tests', 'e2e', '.artifacts', 'reader-screens');
const SAMPLE_TITLE = 'sample.md' + TITLE_SUFFIX;

async function sampleFiles() {
  return {
    'sample.md': await readFile(join(ROOT, 'docs', 'sample.md'), 'utf8'),
    'sample-image.png': await readFile(join(ROOT, 'docs', 'sample-image.png')),
  };
}

// What the page shows once the render has finished.
const drawn = (drv) => drv.eval(() => ({
  meta: document.querySelector('#meta').textContent,
  highlighted: document.querySelectorAll('#doc .codeblock [class^="hljs-"]').length,
  gutters: document.querySelectorAll('#doc .codeblock .gutter .ln').length,
  maths: document.querySelectorAll('#doc .katex').length,
  diagrams: [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length,
  toc: document.querySelectorAll('#toc a').length,
}));

// The render has finished, and the blocks below the first screens, which
// follow in the background, are all shown (and their formulas typeset).
async function waitDrawn(drv) {
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''
    && !document.querySelector('#doc.partial')), { what: 'the render to finish' });
  return drawn(drv);
}

// One window's picture, kept with the test output.
async function shot(d, id, name) {
  await mkdir(SHOTS, { recursive: true });
  const file = join(SHOTS, `${name}.png`);
  await d.x('import', ['-window', id, file]);
  return file;
}

// Runs a page module function by its path relative to the page.
const pageCall = (drv, module, fn, ...args) => drv.eval((m, f, a) => window.__pageModules[m][f](...a), module, fn, args);

// Two frames, so what the page just changed is on screen before a picture is taken.
const painted = (drv) => drv.eval(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));

test('the sample from the command line shows highlighting, maths, a diagram; light and dark', async (t) => {
  const d = await desktop(t, { files: await sampleFiles() });
  const drv = await d.driver([d.path('sample.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle(SAMPLE_TITLE);
  const view = await waitDrawn(drv);
  assert.ok(view.highlighted > 0, JSON.stringify(view));
  assert.ok(view.gutters > 0, JSON.stringify(view));
  assert.ok(view.maths > 0, JSON.stringify(view));
  assert.ok(view.diagrams > 0, JSON.stringify(view));
  assert.match(view.meta, /\d+ ms$/);

  await pageCall(drv, 'js/i18n.js', 'setLang', 'en');
  const themes = {};
  for (let i = 0; i < 2; i++) {
    const theme = await drv.eval(() => document.documentElement.dataset.theme);
    await painted(drv);
    themes[theme] = await shot(d, id, `sample-${theme}`);
    const before = await drv.eval(() => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg').outerHTML.length);
    await drv.eval(() => { document.querySelector('#btn-theme').click(); return true; });
    // The toggle draws the diagram again in the new theme's colours.
    await waitFor(() => drv.eval((n) => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg')?.outerHTML.length !== n, before),
      { what: 'the diagram to be drawn again' });
  }
  assert.deepEqual(Object.keys(themes).sort(), ['dark', 'light']);
});

test('the empty window in Chinese and in English, set in the embedded fonts', async (t) => {
  const d = await desktop(t);
  const drv = await d.driver([], { env: PAGE_ENV });
  const id = await d.waitForTitle('Tallowen.md');
  await waitFor(() => drv.eval(() => document.querySelectorAll('#langs button').length === 4), { what: 'boot' });
  for (const [code, fname] of [['zh-CN', '未打开文件'], ['en', 'No file open']]) {
    await pageCall(drv, 'js/i18n.js', 'setLang', code);
    assert.equal(await drv.eval(() => document.querySelector('#fname').textContent), fname);
    const fonts = await drv.eval(() => document.fonts.load("13px 'MD Sans SC'", '未打开文件').then((list) => list.map((f) => f.status)));
    assert.deepEqual(fonts, ['loaded']);
    await painted(drv);
    await shot(d, id, `empty-${code}`);
  }
});

test('the open dialog picks the sample and the window shows it', async (t) => {
  const d = await desktop(t, { files: await sampleFiles() });
  const drv = await d.driver([], { env: PAGE_ENV });
  const main = await d.waitForTitle('Tallowen.md');
  await waitFor(() => drv.eval(() => document.querySelectorAll('#langs button').length === 4), { what: 'boot' });
  // The dialog is the one new top-level window.
  const openDialog = async () => {
    await drv.eval(() => { document.querySelector('#btn-open').click(); return true; });
    return waitFor(async () => (await d.windows('.')).find((w) => w !== main), { what: 'the open dialog' });
  };
  const isOpen = async (dialog) => (await d.windows('.')).includes(dialog);
  const sampleShown = () => d.waitForTitle(SAMPLE_TITLE, { timeout: 5000 }).then(() => true, () => false);
  // Real key presses (XTEST): GTK ignores keys sent to a window directly. Ctrl+L
  // opens the location entry, which takes a full path. A key lost on a busy
  // machine sends the dialog off with a path that is not there; then the next
  // try opens the dialog again.
  for (let attempt = 1; ; attempt++) {
    const dialog = await openDialog();
    await d.x('xdotool', ['windowactivate', '--sync', dialog]);
    await waitFor(async () => (await d.activeWindow()) === dialog, { what: 'the dialog to take the focus' });
    await d.x('xdotool', ['key', 'ctrl+l']);
    await d.x('xdotool', ['type', '--delay', '20', d.path('sample.md')]);
    await d.x('xdotool', ['key', 'Return']);
    if (await sampleShown()) break;
    // The location entry may have taken that Return to accept its completion.
    if ((await isOpen(dialog)) && (await d.activeWindow()) === dialog) {
      await d.x('xdotool', ['key', 'Return']);
      if (await sampleShown()) break;
    }
    const titles = await Promise.all((await d.windows('.')).map((id) => d.title(id)));
    if (attempt >= 3) assert.fail(`the sample never opened; windows: ${JSON.stringify(titles)}`);
    if (await isOpen(dialog)) {
      await d.x('xdotool', ['windowactivate', '--sync', dialog]);
      await d.x('xdotool', ['key', 'Escape']);
      await waitFor(async () => !(await isOpen(dialog)), { what: 'the dialog to close' });
    }
  }
  const view = await waitDrawn(drv);
  assert.ok(view.highlighted > 0 && view.maths > 0 && view.diagrams > 0, JSON.stringify(view));
  assert.equal(await drv.eval(() => window.__pageModules['js/state.js'].state.path), d.path('sample.md'));
});

// A file dragged in from another program (a GTK drag source standing in for a
// file manager), with real mouse moves through the X server.
test('a file dropped on the window opens and is drawn', async (t) => {
  const d = await desktop(t, { files: await sampleFiles() });
  const drv = await d.driver([], { env: PAGE_ENV });
  const main = await d.waitForTitle('Tallowen.md');
  await waitFor(() => drv.eval(() => document.querySelectorAll('#langs button').length === 4), { what: 'boot' });
  const source = d.start('/usr/bin/python3', [join(ROOT, 'tests', 'e2e', 'tools', 'drag-source.py'), '1500', '100', d.path('sample.md')]);
  await d.dragOnto(await d.waitForTitle('drag source'), main);
  await waitFor(() => drv.eval(() => document.body.classList.contains('dragging')), { what: 'the drag to reach the window' });
  await d.x('xdotool', ['mouseup', '1']);
  await d.waitForTitle(SAMPLE_TITLE);
  const view = await waitDrawn(drv);
  assert.ok(view.highlighted > 0 && view.maths > 0 && view.diagrams > 0, JSON.stringify(view));
  assert.equal(await drv.eval(() => window.__pageModules['js/state.js'].state.path), d.path('sample.md'));
  await source.wait(10000);
});
