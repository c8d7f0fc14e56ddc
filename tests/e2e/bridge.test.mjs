// The bridge as the real page sees it, driven through WebKitWebDriver.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, copyFile, mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { BIN, desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

const HOSTILE = [
  '# Hostile',
  '',
  '<script>window.__ran = "script"</script>',
  '',
  '<img src="x" onerror="window.__ran = \'onerror\'">',
  '',
  '[link](javascript:window.__ran=\'link\')',
  '',
].join('\n');

// Waits until the page has opened the document named name and shows it (it
// draws nothing before its start-up document is ready).
async function opened(drv, name) {
  return waitFor(async () => drv.eval((n) => document.title.startsWith(n) && !document.documentElement.classList.contains('booting'), name),
    { what: `the page to open and show ${name}` });
}

test('commands answer once; refused host operations are rejected with a string', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n' } });
  const drv = await d.driver([d.path('a.md')]);
  assert.equal(await drv.eval(() => window.__HOST__.invoke('cli_file')), d.path('a.md'));
  // The page took its path at boot; a second take finds nothing.
  assert.equal(await drv.eval(() => window.__HOST__.invoke('take_open_path')), null);
  assert.equal(await drv.eval(() => window.__HOST__.invoke('mark_opened')), null);
  assert.equal(await drv.eval(() => window.__HOST__.invoke('render_md', { text: '*x*' })), '<p><em>x</em></p>\n');

  const rejected = [
    await drv.call(() => window.__HOST__.invoke('no_such_command')),
    await drv.call(() => window.__HOST__.invoke('read_md', {})),
    await drv.call(() => window.__HOST__.invoke('read_md', { path: 7 })),
    await drv.call(() => window.__HOST__.invoke('set_pin', { on: 'true' })),
    await drv.call(() => window.__HOST__.op('set_position', { x: 0, y: 0 })),
    await drv.call(() => window.__HOST__.op('set_size', { width: 10, height: 10 })),
    await drv.call(() => window.__HOST__.op('set_always_on_top', { on: true })),
    await drv.call(() => window.__HOST__.op('create_window', { label: 'x' })),
    await drv.call(() => window.__HOST__.op('set_theme', { theme: 'purple' })),
  ];
  for (const r of rejected) {
    assert.equal(r.ok, false, JSON.stringify(r));
    assert.equal(r.errorType, 'string', JSON.stringify(r));
    assert.ok(r.error.length > 0);
  }
  assert.match(rejected[4].error, /not allowed: set_position/);

  // Allowed operations work from the page; set_title reaches the real window.
  await drv.eval(() => window.__HOST__.window.setTitle('Renamed by the page'));
  await d.waitForTitle('Renamed by the page');
  await drv.eval(() => window.__HOST__.window.setTheme('dark'));
  await drv.eval(() => window.__HOST__.window.setTheme('light'));

  // The same always-on-top change through the program's own command works.
  assert.equal(await drv.eval(() => window.__HOST__.invoke('set_pin', { on: true })), true);
  const id = await d.waitForTitle('Renamed by the page');
  await waitFor(async () => (await d.wmState(id)).includes('_NET_WM_STATE_ABOVE'), { what: 'keep-above' });
});

test('a call without the window key or from elsewhere is refused', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n' } });
  const drv = await d.driver([d.path('a.md')]);
  const r = await drv.call(() => window.webkit.messageHandlers.host.postMessage({ kind: 'command', name: 'cli_file', args: null, key: 'guess' }));
  assert.equal(r.ok, true);
  assert.deepEqual(r.value, { ok: false, error: 'refused: the call did not come from the program\'s own page' });
  // The interface cannot be replaced by page script.
  assert.equal(await drv.eval(() => { try { window.__HOST__ = null; } catch { /* strict */ } return typeof window.__HOST__; }), 'object');
});

test('a script inside a document never runs', async (t) => {
  const d = await desktop(t, { files: { 'hostile.md': HOSTILE } });
  const drv = await d.driver([d.path('hostile.md')]);
  await opened(drv, 'hostile.md');
  const seen = await drv.eval(() => ({ ran: window.__ran ?? null, text: document.body.innerText, scripts: document.querySelectorAll('main script, article script').length }));
  assert.equal(seen.ran, null);
  assert.equal(seen.scripts, 0);
  // Raw HTML is escaped by the renderer: visible as text, never interpreted.
  assert.ok(seen.text.includes('<script>window.__ran = "script"</script>'), seen.text);
  assert.equal(await d.title(await d.waitForTitle('hostile.md' + TITLE_SUFFIX)), 'hostile.md' + TITLE_SUFFIX);
});

// The bytes reach the page through shared memory when the program finds its
// web process part (beside it in the build tree, or in the library folder of
// an install), and through the app scheme when it does not (a copy of the
// launcher and the program alone): every route must deliver every byte. The
// launcher finds the program beside it or in the installed library folder.
const LAYOUTS = [
  ['shared memory from the build tree', null],
  ['shared memory from an installed layout',
    { bin: 'prefix/bin/tallowenmd', program: 'prefix/lib/tallowenmd/tallowenmd-gui', webext: 'prefix/lib/tallowenmd/webext' }],
  ['the scheme, without the web process part', { bin: 'alone/tallowenmd', program: 'alone/tallowenmd-gui' }],
];
for (const [how, layout] of LAYOUTS) {
  const alone = !!layout && !layout.webext;
  test(`read_md of a 10 MB file reaches the page as exactly its bytes through ${how}`, async (t) => {
    const size = 10 * 1024 * 1024;
    const big = Buffer.alloc(size);
    for (let i = 0; i < size; i++) big[i] = (i * 7 + (i >> 13)) & 0xff;
    let sum = 0;
    for (let i = 0; i < size; i++) sum = (sum * 31 + big[i]) >>> 0;
    const d = await desktop(t, { files: { 'a.md': '# A\n', 'big.md': big, 'empty.md': '' } });
    let bin;
    if (layout) {
      bin = join(d.dir, layout.bin);
      const copies = [[BIN, bin], [join(dirname(BIN), 'tallowenmd-gui'), join(d.dir, layout.program)]];
      for (const [from, to] of copies) {
        await mkdir(dirname(to), { recursive: true });
        await copyFile(from, to);
        await chmod(to, 0o755);
      }
    }
    if (layout?.webext) {
      const module = 'libtallowen-webext.so';
      await mkdir(join(d.dir, layout.webext), { recursive: true });
      await copyFile(join(dirname(BIN), 'webext', module), join(d.dir, layout.webext, module));
    }
    const drv = await d.driver([d.path('a.md')], { bin });
    const r = await drv.eval(async (path, empty) => {
      const bytes = await window.__HOST__.invoke('read_md', { path });
      let h = 0;
      for (let i = 0; i < bytes.length; i++) h = (h * 31 + bytes[i]) >>> 0;
      const none = await window.__HOST__.invoke('read_md', { path: empty });
      return {
        type: Object.prototype.toString.call(bytes), length: bytes.length, sum: h,
        emptyType: Object.prototype.toString.call(none), emptyLength: none.length,
        taker: typeof window.__tlTakeBytes,
      };
    }, d.path('big.md'), d.path('empty.md'));
    assert.deepEqual(r, {
      type: '[object Uint8Array]', length: size, sum,
      emptyType: '[object Uint8Array]', emptyLength: 0, taker: 'undefined',
    });
    assert.equal(/web process part not found/.test(drv.proc.output), alone);
    // An error of the command arrives as its own message.
    const missing = await drv.call((path) => window.__HOST__.invoke('read_md', { path }), d.path('nope.md'));
    assert.equal(missing.ok, false);
    assert.match(missing.error, /nope\.md: .* \(os error 2\)$/);
  });
}
