// The page stays where it loaded: a document can ask the engine to reload or
// leave it (a refresh slipped into the page, a script's own location change),
// and the program refuses each, so the reader keeps the document and its place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

const REFUSED = /\[policy\] navigation refused/g;

test('once loaded, the page is neither reloaded nor sent elsewhere; an in-page anchor still moves', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n\ntext\n\n## Far\n' } });
  const drv = await d.driver([d.path('a.md')]);
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render' });
  const refusals = () => (drv.proc.output.match(REFUSED) || []).length;
  const before = refusals();

  const start = await drv.eval(() => {
    window.__sameDocument = true;
    const refresh = document.createElement('meta');
    refresh.httpEquiv = 'refresh';
    refresh.content = '0,url=tallowen://app/index.html';
    document.head.append(refresh);
    setTimeout(() => location.assign('tallowen://app/%2e%2e/x'), 50);
    setTimeout(() => location.reload(), 100);
    return location.href;
  });
  await waitFor(() => refusals() >= before + 3, { what: 'three navigations refused', timeout: 15000 });
  assert.deepEqual(await drv.eval(() => [window.__sameDocument, location.href, document.querySelector('#doc h1').textContent]),
    [true, start, 'A']);

  await drv.eval(() => { location.hash = '#tl-anchor'; return true; });
  assert.deepEqual(await drv.eval(() => [window.__sameDocument, location.hash]), [true, '#tl-anchor']);
});
