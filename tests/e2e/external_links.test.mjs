// Web links leave the program only when the user clicks them: the same call
// made by a script, with no click before it, is refused by the program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, readFile } from 'node:fs/promises';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click, clickInView } from './pointer.mjs';

// A stand-in browser, the session's default for https: it writes down what it
// was given, and beside it the toolkit's GL setting it started with.
async function installFakeBrowser(d, opened) {
  const script = await d.write('fake-browser',
    `#!/bin/sh\nprintf '[%s]\\n' "\${GDK_GL-}" > '${opened}.gl'\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(script, 0o755);
  await d.write('home/.local/share/applications/tl-fake-browser.desktop', [
    '[Desktop Entry]', 'Type=Application', 'Name=Fake browser', `Exec=${script} %u`,
    'MimeType=x-scheme-handler/https;', '',
  ].join('\n'));
  await d.write('home/.config/mimeapps.list', '[Default Applications]\nx-scheme-handler/https=tl-fake-browser.desktop\n');
}

test('a clicked web link opens in the default browser; a scripted call without a click is refused', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n\n[site](https://example.com/clicked)\n' } });
  const opened = d.path('opened.txt');
  await installFakeBrowser(d, opened);
  const drv = await d.driver([d.path('a.md')]);
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render' });

  const scripted = await drv.call(() => window.__HOST__.invoke('open_external', { url: 'https://example.com/scripted' }));
  assert.deepEqual(scripted, { ok: false, errorType: 'string', error: '链接只在点击后打开' });

  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
  await click(d, drv, id, '#doc a');
  const lines = await waitFor(async () => {
    const text = await readFile(opened, 'utf8').catch(() => '');
    return text.includes('\n') && text.trim().split('\n');
  }, { what: 'the browser to be handed the clicked link', timeout: 15000 });
  assert.deepEqual(lines, ['https://example.com/clicked']);
  // The program leaves the toolkit's GL off for itself alone.
  assert.equal(await readFile(`${opened}.gl`, 'utf8'), '[]\n');
});

test("a diagram's link, clicked in its drawing, opens in the default browser and not in the viewer", async (t) => {
  const doc = '# A\n\n```mermaid\ngraph LR\n  A[Site]-->B[Next]\n  click A href "https://example.com/diagram"\n```\n';
  const d = await desktop(t, { files: { 'a.md': doc } });
  const opened = d.path('opened.txt');
  await installFakeBrowser(d, opened);
  const drv = await d.driver([d.path('a.md')]);
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  // The link is in the drawing's shadow root, which a selector from the document does not reach.
  const point = await waitFor(() => drv.eval(() => {
    const link = document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg a');
    const r = link?.getBoundingClientRect();
    return r && r.width > 0 && r.top > 0 && r.bottom < innerHeight ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
  }), { what: 'the diagram drawn', timeout: 20000 });
  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
  await clickInView(d, drv, id, point);
  const lines = await waitFor(async () => {
    const text = await readFile(opened, 'utf8').catch(() => '');
    return text.includes('\n') && text.trim().split('\n');
  }, { what: 'the browser to be handed the diagram\'s link', timeout: 15000 });
  assert.deepEqual(lines, ['https://example.com/diagram']);
  assert.equal(await drv.eval(() => document.querySelector('#imgview').hidden), true, 'the viewer stayed shut');
});
