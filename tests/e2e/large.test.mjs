// Documents at the size limit and hostile markup, in the real program: the
// largest document allowed is shown without the web process failing, one byte
// more is refused with the size message, and hostile markup runs nothing and
// fetches nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';
import { bigDocument, MAX_DOCUMENT } from './big-doc.mjs';
import { click } from './pointer.mjs';

const TOO_LARGE = '文件超过 64MB，拒绝加载';
const NEEDLE = 'zebrafinchquill';

// The last block of the document drawn in the view.
const endInView = () => {
  const last = document.querySelector('#doc').lastElementChild;
  const rect = last && last.getBoundingClientRect();
  return Boolean(rect && rect.height > 0 && rect.bottom > 0 && rect.bottom <= document.documentElement.clientHeight + 1);
};

test('a document of the largest allowed size shows its first screen and its end, and a find reaches its last words; one byte more gets the size message', async (t) => {
  const d = await desktop(t, {
    files: { 'largest.md': bigDocument(MAX_DOCUMENT, { ending: NEEDLE }), 'over.md': bigDocument(MAX_DOCUMENT + 1) },
  });
  const drv = await d.driver([d.path('largest.md')]);
  const id = await d.waitForTitle('largest.md' + TITLE_SUFFIX, { timeout: 300000 });
  // Its opening heading and first section are on screen.
  const first = await waitFor(() => drv.eval(() => {
    const h1 = document.querySelector('#doc h1');
    const h2 = document.querySelector('#doc h2');
    if (!h1 || !h2) return null;
    const box = h2.getBoundingClientRect();
    return box.top >= 0 && box.top < innerHeight && { h1: h1.textContent, h2: h2.textContent };
  }), { timeout: 900000, interval: 1000, what: 'the first screen of the largest document' });
  assert.deepEqual(first, { h1: 'A long document', h2: 'Section 0' });
  assert.doesNotMatch(drv.proc.output, /the web process (crashed|ended)/);

  // Its end is reached from the keyboard, after a click in the text as a
  // reader would: the page's length stays within the engine's layout limit.
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''),
    { timeout: 900000, interval: 1000, what: 'the whole document rendered' });
  await click(d, drv, id, '#doc > p');
  await d.x('xdotool', ['key', '--clearmodifiers', 'ctrl+End']);
  await waitFor(() => drv.eval(endInView), { timeout: 120000, interval: 250, what: 'Ctrl+End to draw the last block' });

  // A find answers with the one hit, in the last paragraph, in view.
  await d.x('xdotool', ['key', '--clearmodifiers', 'ctrl+f']);
  await waitFor(() => drv.eval(() => document.activeElement?.id === 'find-input'), { what: 'the find field' });
  await d.x('xdotool', ['type', '--delay', '20', NEEDLE]);
  const found = await waitFor(() => drv.eval(() => {
    const hit = document.querySelector('#doc mark.find-hit.active');
    const r = hit?.getBoundingClientRect();
    return r && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight && {
      count: document.querySelector('#find-count').textContent,
      last: hit.closest('#doc > *') === document.querySelector('#doc').lastElementChild,
    };
  }), { timeout: 300000, interval: 500, what: 'the hit at the end in view' });
  assert.deepEqual(found, { count: '1/1', last: true });

  // The same window, asked for one byte more through the bridge, is refused.
  const refused = await drv.call((path) => window.__HOST__.invoke('read_md', { path }), d.path('over.md'));
  assert.deepEqual(refused, { ok: false, errorType: 'string', error: TOO_LARGE });
});

// At start-up a failed open only goes to the console; a document dropped on
// the window later is refused with the message.
test('a document one byte over the limit dropped on the window gets the size message', async (t) => {
  const d = await desktop(t, { files: { 'over.md': bigDocument(MAX_DOCUMENT + 1) } });
  const drv = await d.driver([]);
  const main = await d.waitForTitle('Tallowen.md');
  await waitFor(() => drv.eval(() => document.querySelectorAll('#langs button').length === 4), { what: 'boot' });
  const source = await d.dropFile(drv, main, d.path('over.md'));
  const shown = await waitFor(() => drv.eval(() => document.querySelector('#toast')?.textContent || null),
    { timeout: 60000, what: 'the notice' });
  // The backend's text stays on the wire; the reader sees it in the interface language, file named.
  assert.ok(shown.includes('Over 64 MB, not loaded') && shown.includes('over.md'), shown);
  assert.equal(await drv.eval(() => document.querySelector('#doc').children.length), 0);
  await source.wait(10000);
});

test('the hostile-markup fixture runs no script and fetches nothing from the network', async (t) => {
  // A server on this machine stands in for the network: any request reaching
  // it, from a vector's address or from a script that ran, is a failure.
  const hits = [];
  const server = createServer((req, res) => { hits.push(req.url); res.end('x'); });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  t.after(() => new Promise((ok) => server.close(ok)));
  const net = `http://127.0.0.1:${server.address().port}`;
  const vectors = await readFile(join(ROOT, 'tests', 'fixtures', 'render', 'hostile', 'vectors.md'), 'utf8');
  const local = [
    `![remote](${net}/image.png) <img src="${net}/raw.png"> [link](${net}/link)`,
    `<script src="${net}/script.js"></script> <link rel="stylesheet" href="${net}/style.css">`,
    `<img src=x onerror="fetch('${net}/onerror')"> <svg><image href="${net}/svg.png"/></svg>`,
    '```mermaid', `graph LR\n  A["<img src='${net}/mermaid.png' onerror=alert(2)>"] --> B`, '```',
    `$\\href{${net}/katex}{x}$ $$\\includegraphics{${net}/katex.png}$$`,
  ].join('\n\n');
  const d = await desktop(t, { files: { 'hostile.md': `${vectors}\n\n${local}\n` } });
  const drv = await d.driver([d.path('hostile.md')]);
  await d.waitForTitle('hostile.md' + TITLE_SUFFIX);
  // Rendered, and every image has settled (loaded or failed) before we look.
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== '' &&
    [...document.querySelectorAll('#doc img')].every((img) => img.complete)), { what: 'the render to settle' });
  assert.match(await drv.eval(() => document.querySelector('#doc').textContent), /<script>alert\('raw block'\)<\/script>/);
  // A vector that ran would have opened an alert dialog.
  await assert.rejects(drv.request('GET', '/alert/text'), /no such alert/);
  assert.deepEqual(hits, []);
});
