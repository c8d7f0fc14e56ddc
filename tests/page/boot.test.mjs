// Boot and the ways a document arrives: the start-up route, the open button and
// its dialog, Ctrl/Cmd shortcuts with zoom, drag and drop, and "open-file".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { useBrowser, waitInPage } from './harness.mjs';
import { toastText } from './doc-helpers.mjs';

const shared = useBrowser();
const { open } = shared;
const booted = (page) => waitInPage(page, () => document.querySelectorAll('#langs button').length === 4);
const shown = (page) => waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:show'), undefined, 15000);
const calls = (page) => page.evaluate(() => window.__hostCalls.map((c) => (c.args && c.args.path ? `${c.cmd} ${c.args.path}` : c.cmd)));
const shownPath = (page) => page.evaluate(() => import('/src/js/state.js').then((m) => m.state.path));
const FILES = { '/d/wait.md': '# Waiting', '/d/cli.md': '# Command line', '/d/a.txt': '# A text', '/d/b.md': '# B', '/d/A.MD': '# Upper' };
const consoleOf = (messages) => (page) => { page.on('console', (m) => messages.push({ type: m.type(), text: m.text() })); };

test('start-up prefers the waiting path, subscribes first, and reveals after the document is drawn', async () => {
  const { page } = await open({ host: { files: FILES, answers: { take_open_path: '/d/wait.md', cli_file: '/d/cli.md' } } });
  await shown(page);
  const order = await calls(page);
  assert.ok(!order.includes('cli_file'), 'the command line is not asked');
  const at = (name) => order.indexOf(name);
  assert.ok(at('host:listen') < at('take_open_path'), order.join());
  assert.ok(at('take_open_path') < at('read_md /d/wait.md'));
  assert.ok(at('mark_opened') < at('host:show') && at('host:show') < at('host:set_focus'), order.join());
  assert.equal(await page.textContent('#doc h1'), 'Waiting');
  assert.equal(await page.evaluate(() => window.__hostCalls.find((c) => c.cmd === 'host:listen').args.event), 'open-file');
});

test('without a waiting path the command line file opens', async () => {
  const { page } = await open({ host: { files: FILES, answers: { cli_file: '/d/cli.md' } } });
  await shown(page);
  assert.equal(await page.textContent('#doc h1'), 'Command line');
  const order = await calls(page);
  assert.ok(order.indexOf('take_open_path') < order.indexOf('cli_file'));
});

// A document the window was asked to show that cannot be opened: a notice on
// the empty page names it and says why, in the interface language; the
// console gets the details; the window is still revealed.
test('a start-up document that cannot be opened is named on the empty page with the reason', async () => {
  const cases = [
    { answers: { cli_file: '/d/missing.md' }, asked: ['take_open_path', 'cli_file', 'read_md /d/missing.md'],
      notice: '打开失败：找不到文件：/d/missing.md', en: 'Open failed: File not found: /d/missing.md' },
    { answers: { cli_rejected: '/d', read_md: { reject: '不是文件：/d' } },
      asked: ['take_open_path', 'cli_file', 'cli_rejected', 'read_md /d'],
      notice: '打开失败：不是文件：/d', en: 'Open failed: Not a file: /d' },
    { answers: { take_open_path: '/d/big.md', read_md: { reject: '文件超过 64MB，拒绝加载' } },
      asked: ['take_open_path', 'read_md /d/big.md'],
      notice: '打开失败：文件超过 64MB，拒绝加载：/d/big.md', en: 'Open failed: Over 64 MB, not loaded: /d/big.md' },
    // No path at all: nothing to name, so the console alone.
    { answers: { take_open_path: { reject: 'no window' } }, asked: ['take_open_path'], notice: null },
  ];
  for (const { answers, asked, notice, en } of cases) {
    const messages = [];
    const { page, close } = await open({ host: { files: FILES, answers }, beforeLoad: consoleOf(messages) });
    await shown(page);
    const order = (await calls(page)).filter((c) => !c.startsWith('host:'));
    assert.deepEqual(order, asked);
    assert.ok(messages.some((m) => m.type === 'error' && m.text.startsWith('[open]')), JSON.stringify(messages));
    assert.equal(await toastText(page), null, 'no passing notice');
    assert.equal(await page.evaluate(() => document.body.classList.contains('is-empty')), true);
    const problem = () => page.evaluate(() => {
      const box = document.querySelector('#open-problem');
      return box.hidden ? null : box.textContent;
    });
    assert.equal(await problem(), notice);
    if (en) {
      await page.click('#langs button:has-text("English")');
      assert.equal(await problem(), en, 'the notice follows the language');
    }
    await close();
  }
});

test('a later launch whose document cannot be opened is named on the empty page; over a document it is a passing notice', async () => {
  const { page } = await open({ host: { files: FILES } });
  await shown(page);
  await page.evaluate(() => window.__HOST__.__emit('open-file', '/d/gone.md'));
  await waitInPage(page, () => document.querySelector('#open-problem').textContent === '打开失败：找不到文件：/d/gone.md');
  await page.evaluate(() => window.__HOST__.__emit('open-file', '/d/b.md'));
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'B');
  assert.equal(await page.evaluate(() => document.querySelector('#open-problem').hidden), true);
  await page.evaluate(() => window.__HOST__.__emit('open-file', '/d/gone.md'));
  await waitInPage(page, () => document.getElementById('toast')?.textContent === '打开失败：找不到文件：/d/gone.md');
});

test('boot resets zoom to 16 and Ctrl/Cmd +, -, 0 step it within 12..24', async () => {
  const { page } = await open();
  await booted(page);
  const zoom = () => page.evaluate(() => [document.documentElement.style.getPropertyValue('--base'), getComputedStyle(document.body).fontSize]);
  assert.deepEqual(await zoom(), ['16px', '16px']);
  for (let i = 0; i < 10; i++) await page.keyboard.press('Control+=');
  assert.deepEqual(await zoom(), ['24px', '24px']);
  for (let i = 0; i < 20; i++) await page.keyboard.press('Control+-');
  assert.deepEqual(await zoom(), ['12px', '12px']);
  await page.keyboard.press('Control+0');
  assert.deepEqual(await zoom(), ['16px', '16px']);
  await page.keyboard.press('Control+Shift+Equal'); // "+" on a US layout
  await page.keyboard.press('Meta+=');
  assert.deepEqual(await zoom(), ['18px', '18px']);
  const clamps = await page.evaluate(() => import('/src/js/boot.js').then(({ setZoom }) => [3, 99, 17].map((px) => {
    setZoom(px);
    return document.documentElement.style.getPropertyValue('--base');
  })));
  assert.deepEqual(clamps, ['12px', '24px', '17px']);
  // Keys without Ctrl/Cmd, and other Ctrl keys, are left alone.
  await page.keyboard.press('=');
  assert.deepEqual(await zoom(), ['17px', '17px']);
});

test('Ctrl+O does what the open button does: the host dialog, and a path that opens with its folder', async () => {
  const { page } = await open({ host: { files: FILES, answers: { 'host:open_dialog': '/d/b.md' } } });
  await shown(page);
  await page.keyboard.press('Control+o');
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'B');
  const dialog = await page.evaluate(() => window.__hostCalls.find((c) => c.cmd === 'host:open_dialog'));
  assert.deepEqual(dialog.args.options.filters, [{ name: 'Markdown', extensions: ['md', 'markdown', 'mdown', 'txt'] }]);
  assert.equal(await shownPath(page), '/d/b.md', 'a path, so links, images, the watch and the recent list work');
  await page.keyboard.press('Control+f');
  await waitInPage(page, () => !document.querySelector('#findbar').hidden);
});

test('without the host dialog Ctrl+O falls back to the page file chooser, as in browser mode', async () => {
  for (const host of [{ files: FILES, answers: { 'host:open_dialog': { reject: 'no portal' } } }, undefined]) {
    const messages = [];
    const { page, close } = await open({ host, beforeLoad: consoleOf(messages) });
    await (host ? shown(page) : booted(page));
    // The engine says in the console why it refused a chooser (no user activation, say).
    const chooser = await chooserFromCtrlO(page).catch((e) => {
      throw new Error(`${e.message}\nconsole: ${JSON.stringify(messages)}`);
    });
    await chooser.setFiles({ name: 'picked.md', mimeType: 'text/markdown', buffer: Buffer.from('# Picked\n\nfind me') });
    await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'Picked');
    assert.equal(await shownPath(page), '', 'a chosen file has no path');
    await close();
  }
});

// Presses Ctrl+O until the engine opens its chooser. In a full parallel page
// stage it now and then let a press go without one (the same press alone
// never failed), so each press gets a few seconds, within a deadline.
async function chooserFromCtrlO(page, presses = 5) {
  await page.bringToFront();
  for (let press = 1; ; press++) {
    const opened = page.waitForEvent('filechooser', { timeout: 5000 }).catch(() => null);
    await page.keyboard.press('Control+o');
    const chooser = await opened;
    if (chooser) return chooser;
    if (press >= presses) throw new Error(`no file chooser after ${presses} presses of Ctrl+O`);
  }
}

test('choosing the same file again through the page chooser reloads it', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tl-chooser-'));
  const file = join(dir, 'same.md');
  const { page, close } = await open({ host: { files: FILES, answers: { 'host:open_dialog': { reject: 'no portal' } } } });
  try {
    await shown(page);
    for (const text of ['First', 'Second']) {
      writeFileSync(file, `# ${text}\n`);
      const chooser = await chooserFromCtrlO(page);
      await chooser.setFiles(file);
      await waitInPage(page, (want) => document.querySelector('#doc h1')?.textContent === want, text);
    }
  } finally {
    await close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the open button uses the host dialog, ignores a cancel, and falls back to the file input', async () => {
  const cases = [
    { answer: '/d/b.md', want: 'B' },
    { answer: ['/d/a.txt', '/d/b.md'], want: 'A text' },
    { answer: '/d/missing.md', toast: '打开失败：找不到文件：/d/missing.md' },
    { answer: null },
  ];
  for (const { answer, want, toast } of cases) {
    const { page, close } = await open({ host: { files: FILES, answers: { 'host:open_dialog': answer } } });
    await shown(page);
    await page.click('#btn-open');
    const dialog = await page.evaluate(() => window.__hostCalls.find((c) => c.cmd === 'host:open_dialog'));
    assert.deepEqual(dialog.args.options, {
      multiple: false, directory: false, filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'mdown', 'txt'] }],
    });
    if (want) await waitInPage(page, (w) => document.querySelector('#doc h1')?.textContent === w, want);
    if (toast) await waitInPage(page, (w) => document.getElementById('toast')?.textContent === w, toast);
    if (!want && !toast) {
      await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
      assert.deepEqual((await calls(page)).filter((c) => c.startsWith('read_md')), [], 'a cancel opens nothing');
    }
    await close();
  }

  const messages = [];
  const { page } = await open({ host: { answers: { 'host:open_dialog': { reject: 'no portal' } } }, beforeLoad: consoleOf(messages) });
  await shown(page);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btn-open')]);
  assert.ok(chooser);
  assert.ok(messages.some((m) => m.type === 'warning' && m.text.startsWith('[dialog]') && m.text.includes('no portal')));
});

test('in browser mode the open button goes straight to the file chooser', async () => {
  const { page } = await open();
  await booted(page);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btn-open')]);
  assert.equal(chooser.isMultiple(), false);
});

test('native drops open the first Markdown path, in order and in any case, else say what is wanted', async () => {
  const cases = [
    { paths: ['/d/a.txt', '/d/b.md'], read: '/d/a.txt' },
    { paths: ['/d/pic.png', '/d/A.MD'], read: '/d/A.MD' },
    { paths: ['/d/a.png'], toast: '请拖入 .md / .markdown 文件' },
    { paths: undefined, toast: '请拖入 .md / .markdown 文件' },
    { paths: ['/d/gone.markdown'], toast: '打开失败：找不到文件：/d/gone.markdown' },
  ];
  const { page } = await open({ host: { files: FILES } });
  await shown(page);
  const drag = (payload) => page.evaluate((p) => window.__HOST__.__emit('__dragdrop', p), payload);
  for (const { paths, read, toast } of cases) {
    await drag({ type: 'enter' });
    assert.equal(await page.evaluate(() => document.body.classList.contains('dragging')), true);
    await drag({ type: 'over' });
    await drag({ type: 'drop', paths });
    assert.equal(await page.evaluate(() => document.body.classList.contains('dragging')), false);
    if (read) await waitInPage(page, (p) => window.__hostCalls.filter((c) => c.cmd === 'read_md').pop()?.args.path === p, read);
    if (toast) await waitInPage(page, (w) => document.getElementById('toast')?.textContent === w, toast);
  }
  const reads = (await calls(page)).filter((c) => c.startsWith('read_md'));
  assert.deepEqual(reads, ['read_md /d/a.txt', 'read_md /d/A.MD', 'read_md /d/gone.markdown']);
  await drag({ type: 'enter' });
  await drag({ type: 'leave' });
  assert.equal(await page.evaluate(() => document.body.classList.contains('dragging')), false);
});

test('browser-mode drops hand any file to the page', async () => {
  const { page } = await open();
  await booted(page);
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['# Dropped'], 'notes.weird', { type: 'application/octet-stream' }));
    window.dispatchEvent(new DragEvent('dragenter', { dataTransfer: data, cancelable: true }));
    window.__draggingSeen = document.body.classList.contains('dragging');
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, cancelable: true }));
  });
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'Dropped');
  assert.equal(await page.evaluate(() => window.__draggingSeen), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains('dragging')), false);
  assert.equal(await page.title(), 'notes.weird — Tallowen.md');
});

test('"open-file" ignores an empty path and the document already shown, and opens another', async () => {
  const { page } = await open({ host: { files: FILES, answers: { cli_file: '/d/cli.md' } } });
  await shown(page);
  const emit = (payload) => page.evaluate((p) => window.__HOST__.__emit('open-file', p), payload);
  await emit('/d/cli.md');
  await emit('');
  await emit(null);
  await emit('/d/b.md');
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'B');
  const reads = (await calls(page)).filter((c) => c.startsWith('read_md'));
  assert.deepEqual(reads, ['read_md /d/cli.md', 'read_md /d/b.md']);
  await emit('/d/nothing.md');
  await waitInPage(page, () => document.getElementById('toast')?.textContent === '打开失败：找不到文件：/d/nothing.md');
  assert.equal(await shownPath(page), '/d/b.md');
});

test('the print button prints', async () => {
  const { page } = await open();
  await booted(page);
  await page.evaluate(() => { window.__printed = 0; window.print = () => { window.__printed++; }; });
  await page.click('#btn-print');
  assert.equal(await page.evaluate(() => window.__printed), 1);
});

// The page spells the backend's command names in host.js only; a command the
// fake does not know would fail every page test that reaches it for the wrong reason.
test('the page-test host answers by the same command names as the page sends', async () => {
  const { readFile } = await import('node:fs/promises');
  const { ROOT } = await import('./harness.mjs');
  const source = await readFile(join(ROOT, 'src', 'js', 'host.js'), 'utf8');
  const sent = [...source.matchAll(/\binvoke\('(\w+)'/g)].map((m) => m[1]).sort();
  assert.ok(sent.length > 0);
  const { page } = await open({ host: {} });
  assert.deepEqual(await page.evaluate(() => [...window.__fakeHost.commands].sort()), sent);
});

// A window the host makes ahead of need loads the page and holds it before it
// asks for a document; put to use, it opens the waiting one. Preferences
// changed meanwhile in another window are read and applied again.
test('a window made ahead of need asks for its document only once put to use', async () => {
  for (const changed of [false, true]) {
    const { page } = await open({ host: { files: FILES, standby: true, answers: { take_open_path: '/d/wait.md' } } });
    await booted(page);
    await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:until_in_use'));
    assert.ok(!(await calls(page)).includes('take_open_path'), 'nothing asked before it is in use');
    if (changed) {
      await page.evaluate(() => {
        for (const [k, v] of [['tl-theme', 'dark'], ['tl-lang', 'ja'], ['tl-wrap', '1'], ['tl-follow', '1']]) localStorage.setItem(k, v);
      });
    }
    await page.evaluate(() => window.__fakeHost.putToUse());
    await shown(page);
    assert.equal(await page.textContent('#doc h1'), 'Waiting');
    const seen = await page.evaluate(() => [document.documentElement.getAttribute('data-theme'), document.documentElement.lang,
      document.body.classList.contains('wrap-code'), document.querySelector('#btn-follow')?.getAttribute('aria-pressed')]);
    assert.deepEqual(seen, changed ? ['dark', 'ja', true, 'true'] : ['light', 'zh-CN', false, 'false']);
    // The host lets the page load once only.
    assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation')[0].type), 'navigate');
  }
});
