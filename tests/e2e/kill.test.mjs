// A program killed at any moment, even in the middle of saving its window
// state or its recent list, starts again with the last state it completed:
// never a cut-off, empty or unreadable one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

const run = promisify(execFile);

// The recent list as the page stored it: local storage keeps each value as
// UTF-16 in an SQLite table. Null when nothing is stored yet.
async function storedRecent(d) {
  const db = join(d.env.XDG_DATA_HOME, 'tallowenmd', 'localstorage', 'tallowen_app_0.localstorage');
  if (!existsSync(db)) return null;
  // The web engine's storage process may still be finishing a write when the
  // program has ended: wait for its lock rather than read half a moment early.
  const { stdout } = await run('sqlite3', ['-cmd', '.timeout 5000', db, "SELECT hex(value) FROM ItemTable WHERE key = 'tl-recent'"]);
  if (!stdout.trim()) return null;
  return JSON.parse(Buffer.from(stdout.trim(), 'hex').toString('utf16le'));
}

// The window-state file as it is on disk: text, or null when there is none.
async function stateText(d) {
  try { return await readFile(d.stateFile, 'utf8'); } catch { return null; }
}

const paths = (list) => (list || []).map((entry) => entry.path);

// Resizes the client as a user would and waits until the window has it.
async function resize(d, id, width, height) {
  await d.x('xdotool', ['windowsize', id, String(width), String(height)]);
  await waitFor(async () => { const g = await d.geometry(id); return g.width === width && g.height === height; },
    { what: `window ${id} at ${width}x${height}` });
}

// [wait after the title before closing, wait after closing before the kill], ms:
// kills before the close, around its save, and while the page stores the list.
const MOMENTS = [[0, 0], [0, 3], [30, 1], [150, 8], [400, 0], [700, 20], [1200, 2], [2000, 40]];

test('SIGKILL at varied moments of saving keeps the last complete window state and recent list', async (t) => {
  const files = Object.fromEntries(MOMENTS.map((_, i) => [`doc${i}.md`, `# Document ${i}\n\nText.\n`]));
  const d = await desktop(t, { files });
  // A complete start: state and list written by a clean exit.
  const first = d.launch([d.path('doc0.md')]);
  const firstId = await d.waitForTitle('doc0.md' + TITLE_SUFFIX);
  await waitFor(async () => paths(await storedRecent(d)).includes(d.path('doc0.md')), { what: 'the first recent entry' });
  await d.closeWindow(firstId);
  assert.equal((await first.wait()).code, 0);

  for (const [i, [beforeClose, beforeKill]] of MOMENTS.entries()) {
    await t.test(`kill ${beforeKill} ms after a close ${beforeClose} ms after the title`, async () => {
      const stateBefore = JSON.parse(await stateText(d));
      const recentBefore = paths(await storedRecent(d));
      const name = `doc${(i % (MOMENTS.length - 1)) + 1}.md`;
      const width = 700 + 20 * i;
      const app = d.launch([d.path(name)]);
      const id = await d.waitForTitle(name + TITLE_SUFFIX);
      await resize(d, id, width, 600);
      await new Promise((ok) => setTimeout(ok, beforeClose));
      await d.closeWindow(id);
      await new Promise((ok) => setTimeout(ok, beforeKill));
      try { process.kill(-app.pid, 'SIGKILL'); } catch { /* already ended on its own */ }
      await app.wait();
      await app.stop();

      const text = await stateText(d);
      assert.ok(text, 'the window state is still there');
      const state = JSON.parse(text);
      // The one before, or the one this run saved on its close.
      assert.ok([stateBefore.main.width, width].includes(state.main.width), text);
      assert.equal(state.main.height, state.main.width === width ? 600 : stateBefore.main.height, text);

      const recent = paths(await storedRecent(d));
      const withThis = [d.path(name), ...recentBefore.filter((p) => p !== d.path(name))].slice(0, 10);
      assert.ok(JSON.stringify(recent) === JSON.stringify(recentBefore) || JSON.stringify(recent) === JSON.stringify(withThis),
        JSON.stringify({ recent, recentBefore }));
    });
  }

  // The next start reads what was kept: the stored size, and the stored list
  // on the empty page.
  const kept = JSON.parse(await stateText(d));
  const keptRecent = paths(await storedRecent(d));
  const drv = await d.driver([]);
  const id = await d.waitForTitle('Tallowen.md');
  assert.equal((await d.geometry(id)).width, kept.main.width);
  const shown = await waitFor(() => drv.eval(() => {
    const rows = [...document.querySelectorAll('#recent .recent-item')].map((row) => row.dataset.path);
    return rows.length ? rows : null;
  }), { what: 'the recent list on the empty page' });
  assert.deepEqual(shown, keptRecent);
});
