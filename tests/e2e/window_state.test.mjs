// Window geometry survives a restart, per label; a corrupt store is ignored.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

// Moves and resizes a window as a user would; answers where it settled.
async function placeWindow(d, id, { x, y, width, height }) {
  const before = await d.geometry(id);
  await d.x('xdotool', ['windowsize', id, String(width), String(height)]);
  await d.x('xdotool', ['windowmove', id, String(x), String(y)]);
  let last = null;
  return waitFor(async () => {
    const g = await d.geometry(id);
    const settled = g.width === width && g.height === height && (g.x !== before.x || g.y !== before.y) &&
      last && JSON.stringify(last) === JSON.stringify(g);
    last = g;
    return settled ? g : null;
  }, { what: `window ${id} to settle at ${width}x${height}+${x}+${y}`, interval: 100 });
}

async function closeAll(d, app) {
  for (const id of await d.windows()) await d.closeWindow(id);
  assert.deepEqual(await app.wait(), { code: 0, signal: null });
}

test('geometry of main and of a document window is restored after a restart', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  let app = d.launch([d.path('a.md')]);
  let main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  assert.equal((await d.launch([d.path('b.md')]).wait()).code, 0);
  let doc = await d.waitForTitle('b.md' + TITLE_SUFFIX);

  // xdotool moves the client window; the frame lands above and left of it.
  const mainWas = await placeWindow(d, main, { x: 120, y: 90, width: 900, height: 700 });
  const docWas = await placeWindow(d, doc, { x: 700, y: 300, width: 800, height: 600 });
  await closeAll(d, app);
  const stored = await d.readState();
  assert.ok(stored.main && stored['doc-1'], JSON.stringify(stored));

  app = d.launch([d.path('a.md')]);
  main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  assert.deepEqual(await d.geometry(main), mainWas);
  // The new process numbers its first document window doc-1 again, and the
  // stored geometry wins over the cascade position.
  assert.equal((await d.launch([d.path('b.md')]).wait()).code, 0);
  doc = await d.waitForTitle('b.md' + TITLE_SUFFIX);
  assert.deepEqual(await d.geometry(doc), docWas);
  await closeAll(d, app);
});

test('a corrupt window-state file is ignored and replaced', async (t) => {
  const d = await desktop(t, { files: { 'a.md': '# A\n' }, state: '{"main": {"x": 10, "y": ' });
  const app = d.launch([d.path('a.md')]);
  const main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  const g = await d.geometry(main);
  assert.deepEqual([g.width, g.height], [1100, 820]);
  assert.ok(Math.abs(g.x + g.width / 2 - 960) < 40, JSON.stringify(g));
  await closeAll(d, app);
  const stored = await d.readState();
  assert.deepEqual([stored.main.width, stored.main.height], [1100, 820]);
});
