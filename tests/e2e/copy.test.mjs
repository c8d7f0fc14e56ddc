// Line-level copy, find, an external link and a relative image in the real
// program: real X mouse clicks and key presses (xdotool), the real X clipboard
// (xclip), a test handler for web addresses in the session's own XDG folders.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile, chmod, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click } from './pointer.mjs';

// The working copy of the page instead of the embedded one, when asked for.
const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

const CODE = Array.from({ length: 12 }, (_, i) => `line ${i + 1}: value_${i + 1} = ${'x'.repeat(i)};`).join('\n');
const DOC = [
  '# Copy test',
  'A needle here, a needle there.',
  '```python\n' + CODE + '\n```',
  'Last needle. [Web link](https://example.com/path?q=1)',
  '![pixel](img/pixel.png)',
  '',
].join('\n\n');
// A 4×4 red PNG.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEklEQVR4nGP4z8DAwMDAwMAAAAz4AQEN4mJLAAAAAElFTkSuQmCC', 'base64');

// Starts the program on the test document under WebDriver; answers the desktop,
// the driver and the window id, once the document is drawn.
async function openDoc(t, env = {}) {
  const d = await desktop(t, { files: { 'a.md': DOC, 'img/pixel.png': PIXEL } });
  const drv = await d.driver([d.path('a.md')], { env: { ...PAGE_ENV, ...env } });
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  return { d, drv, id };
}

const clipboard = async (d) => (await d.x('xclip', ['-o', '-selection', 'clipboard'], { allowFail: true })).stdout;
async function waitClipboard(d, want) {
  let last = null;
  await waitFor(async () => (last = await clipboard(d)) === want,
    { what: `the clipboard to hold ${JSON.stringify(want)}`, timeout: 10000 })
    .catch((e) => { throw new Error(`${e.message}; it holds ${JSON.stringify(last)}`); });
}
const lines = (a, b) => CODE.split('\n').slice(a - 1, b).join('\n');

test('a click on line 3 copies that line, Shift-click on 7 copies 3 to 7, copy-all the block', async (t) => {
  const { d, drv, id } = await openDoc(t);
  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });

  await click(d, drv, id, '.codeblock .ln[data-line="2"]');
  await waitClipboard(d, lines(3, 3));
  // The notice is in the session's language; it names the line either way.
  assert.match(await drv.eval(() => document.getElementById('toast').textContent), /(^|\D)3(\D|$)/);

  await click(d, drv, id, '.codeblock .ln[data-line="6"]', { shift: true });
  await waitClipboard(d, lines(3, 7));
  assert.match(await drv.eval(() => document.getElementById('toast').textContent), /(^|\D)3–7(\D|$)/);

  await click(d, drv, id, '.codeblock pre');           // hover shows the copy button
  // The button says "copied" for only 1.2 s, which a loaded machine can spend
  // before the clipboard is read back: record the change as it happens.
  await drv.eval(() => {
    const button = document.querySelector('.codeblock .copy');
    window.__busySeen = false;
    new MutationObserver(() => { if (button.getAttribute('data-busy') === '1') window.__busySeen = true; })
      .observe(button, { attributes: true, attributeFilter: ['data-busy'] });
  });
  await click(d, drv, id, '.codeblock .copy');
  await waitClipboard(d, CODE);
  assert.equal(await drv.eval(() => window.__busySeen), true);
});

test('Ctrl+F, typing and Enter step through the hits', async (t) => {
  const { d, drv, id } = await openDoc(t);
  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
  await click(d, drv, id, '#doc h1');
  await d.x('xdotool', ['key', '--clearmodifiers', 'ctrl+f']);
  await waitFor(() => drv.eval(() => !document.querySelector('#findbar').hidden && document.activeElement.id === 'find-input'),
    { what: 'the find bar with the focus' });
  await d.x('xdotool', ['type', '--delay', '40', 'needle']);
  const counter = () => drv.eval(() => document.querySelector('#find-count').textContent);
  await waitFor(async () => (await counter()) === '1/3', { what: 'three hits' });
  await d.x('xdotool', ['key', 'Return']);
  await waitFor(async () => (await counter()) === '2/3', { what: 'the second hit' });
  await d.x('xdotool', ['key', 'shift+Return', 'shift+Return']);
  await waitFor(async () => (await counter()) === '3/3', { what: 'wrap-around to the last hit' });
  await d.x('xdotool', ['key', 'Escape']);
  await waitFor(() => drv.eval(() => document.querySelector('#findbar').hidden && !document.querySelector('mark.find-hit')),
    { what: 'the bar closed and the marks gone' });
});

// A desktop entry for web addresses that writes the address it gets to a file,
// registered as the default in the session's own XDG folders.
async function registerWebHandler(d) {
  const seen = d.path('opened-url.txt');
  const script = d.path('handler.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s' "$1" > '${seen}'\n`);
  await chmod(script, 0o755);
  const apps = join(d.env.XDG_DATA_HOME, 'applications');
  await mkdir(apps, { recursive: true });
  await writeFile(join(apps, 'tl-test-web.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Test web handler', `Exec=${script} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;', 'NoDisplay=true', '',
  ].join('\n'));
  const defaults = '[Default Applications]\nx-scheme-handler/http=tl-test-web.desktop\nx-scheme-handler/https=tl-test-web.desktop\n';
  await writeFile(join(d.env.XDG_CONFIG_HOME, 'mimeapps.list'), defaults);
  await writeFile(join(apps, 'mimeapps.list'), defaults);
  return seen;
}

test('a click on a web link hands the address to the desktop, not to the page', async (t) => {
  const d0 = await desktop(t, { files: { 'a.md': DOC, 'img/pixel.png': PIXEL } });
  const seen = await registerWebHandler(d0);
  const drv = await d0.driver([d0.path('a.md')], { env: PAGE_ENV });
  const id = await d0.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  const before = await drv.eval(() => location.href);

  await click(d0, drv, id, '#doc a[href^="https:"]');
  await waitFor(() => existsSync(seen), { what: 'the test handler to be started', timeout: 15000 });
  assert.equal(await readFile(seen, 'utf8'), 'https://example.com/path?q=1');
  assert.equal(await drv.eval(() => location.href), before, 'the page stayed where it was');
});

test('a relative image beside the document is shown', async (t) => {
  const { drv } = await openDoc(t);
  const img = await waitFor(() => drv.eval(() => {
    const el = document.querySelector('#doc img');
    return el.complete && el.naturalWidth ? { src: el.getAttribute('src').slice(0, 22), w: el.naturalWidth, shown: el.getBoundingClientRect().width > 0 } : null;
  }), { what: 'the image to load' });
  assert.deepEqual(img, { src: 'data:image/png;base64,', w: 4, shown: true });
});

test('Ctrl+C on a selection with formulas puts each formula on the clipboard as typed', async (t) => {
  const md = '# Maths\n\nBefore $\\frac{x}{y}$ and $a_{50}^2+b$ after.\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\nEnd.\n';
  const d = await desktop(t, { files: { 'm.md': md } });
  const drv = await d.driver([d.path('m.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('m.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelectorAll('#doc .katex').length === 3), { what: 'the formulas typeset' });
  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
  await click(d, drv, id, '#doc h1');
  await drv.eval(() => {
    const ps = document.querySelectorAll('#doc p');
    const last = ps[ps.length - 1].firstChild;
    const range = document.createRange();
    range.setStart(ps[0].firstChild, 0);
    range.setEnd(last, last.data.length);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await d.x('xdotool', ['key', '--clearmodifiers', 'ctrl+c']);
  await waitClipboard(d, 'Before $\\frac{x}{y}$ and $a_{50}^2+b$ after.\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\nEnd.');
});
