// Half-screen snap, restore and pin in the real program: F9 and its variants
// reach the page through the X keyboard, the backend moves the real window,
// and the window manager's own view of the frame is what we check.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

// A panel-sized margin on top, so the work area (0, 40, 1920 × 1040) differs
// from the screen and "flush with the work area" is a real claim.
const WORK_AREA = { x: 0, y: 40, width: 1920, height: 1040 };

// openbox as installed, but without edge resistance: near a screen edge it
// swallows drags of a few pixels, and the tests drag a flush window by 2 and 4.
async function configureOpenbox(d) {
  let rc = await readFile('/etc/xdg/openbox/rc.xml', 'utf8');
  rc = rc.replace(/<resistance>[\s\S]*?<\/resistance>/,
    '<resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>');
  rc = rc.replace(/<margins>[\s\S]*?<\/margins>/, `<margins><top>${WORK_AREA.y}</top><bottom>0</bottom><left>0</left><right>0</right></margins>`);
  const dir = join(d.env.XDG_CONFIG_HOME, 'openbox');
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, 'rc.xml'), rc);
  await d.x('openbox', ['--reconfigure']);
  const want = `${WORK_AREA.x}, ${WORK_AREA.y}, ${WORK_AREA.width}, ${WORK_AREA.height}`;
  await waitFor(async () => (await d.x('xprop', ['-root', '_NET_WORKAREA'])).stdout.includes(want),
    { what: 'openbox to take the work-area margin' });
}

// The program on a document, driven over WebDriver, its window focused.
async function start(t) {
  const d = await desktop(t, { files: { 'a.md': '# Placement\n\nA line of text.\n' } });
  await configureOpenbox(d);
  const drv = await d.driver([d.path('a.md')]);
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await d.x('xdotool', ['windowactivate', '--sync', id]);
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the window to have the focus' });
  await waitFor(() => drv.eval(() => document.hasFocus()), { what: 'the page to have the keyboard focus' });
  return { d, drv, id };
}

// The frame's rectangle as the window manager has it.
async function outer(d, id) {
  const g = await d.geometry(id);
  const [left, right, top, bottom] = await d.frameExtents(id);
  return { x: g.x, y: g.y, width: g.width + left + right, height: g.height + top + bottom };
}

const half = (side) => ({
  x: WORK_AREA.x + (side === 'left' ? 0 : Math.floor(WORK_AREA.width / 2)),
  y: WORK_AREA.y,
  width: Math.floor(WORK_AREA.width / 2),
  height: WORK_AREA.height,
});

async function waitForOuter(d, id, want, what) {
  let last;
  await waitFor(async () => {
    last = await outer(d, id);
    return JSON.stringify(last) === JSON.stringify(want);
  }, { what: `${what}: ${JSON.stringify(want)} (last ${JSON.stringify(last)})` });
}

async function waitForClient(d, id, want, what) {
  await waitFor(async () => JSON.stringify(await d.geometry(id)) === JSON.stringify(want), { what });
}

const pressed = (drv, selector) =>
  drv.eval((sel) => document.querySelector(sel).getAttribute('aria-pressed'), selector);

async function waitForPressed(drv, selector, value) {
  await waitFor(async () => (await pressed(drv, selector)) === value, { what: `${selector} aria-pressed=${value}` });
}

const key = (d, combo) => d.x('xdotool', ['key', combo]);

// Drags the window by its title bar, the way a hand does: press, a first
// motion that starts the drag, then the rest, release. Answers the time just
// before the last motion: every move of the window comes after it.
async function dragTitleBar(d, id, dx, dy) {
  const frame = await outer(d, id);
  const [, , top] = await d.frameExtents(id);
  const x = frame.x + Math.floor(frame.width / 2);
  const y = frame.y + Math.max(1, Math.floor(top / 2));
  await d.x('xdotool', ['mousemove', String(x), String(y)]);
  await d.x('xdotool', ['mousedown', '1']);
  await d.x('xdotool', ['mousemove', String(x + Math.sign(dx)), String(y + Math.sign(dy))]);
  const lastMotion = Date.now();
  await d.x('xdotool', ['mousemove', String(x + dx), String(y + dy)]);
  await d.x('xdotool', ['mouseup', '1']);
  return lastMotion;
}

test('F9 snaps flush to the right half of the work area and F9 again restores exactly', async (t) => {
  const { d, drv, id } = await start(t);
  const before = await d.geometry(id);

  await key(d, 'F9');
  await waitForOuter(d, id, half('right'), 'the right half');
  await waitForPressed(drv, '#btn-snap-right', 'true');
  assert.equal(await pressed(drv, '#btn-snap-left'), 'false');

  await key(d, 'F9');
  await waitForClient(d, id, before, `the geometry from before the snap ${JSON.stringify(before)}`);
  await waitForPressed(drv, '#btn-snap-right', 'false');

  // Shift+F9 takes the left half, F9 then switches to the right; the way back
  // is still the geometry from before the first of them.
  await key(d, 'shift+F9');
  await waitForOuter(d, id, half('left'), 'the left half');
  await waitForPressed(drv, '#btn-snap-left', 'true');
  await key(d, 'F9');
  await waitForOuter(d, id, half('right'), 'the right half after the left');
  await waitForPressed(drv, '#btn-snap-right', 'true');
  assert.equal(await pressed(drv, '#btn-snap-left'), 'false');
  await key(d, 'F9');
  await waitForClient(d, id, before, 'the geometry from before the first snap');
});

const MAXIMIZED = ['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ'];
const isMaximized = async (d, id) => {
  const state = await d.wmState(id);
  return MAXIMIZED.every((atom) => state.includes(atom));
};

test('F9 on a maximized window snaps it out of the maximized state, and F9 again maximizes it', async (t) => {
  const { d, drv, id } = await start(t);
  await d.x('wmctrl', ['-i', '-r', id, '-b', 'add,maximized_vert,maximized_horz']);
  await waitFor(() => isMaximized(d, id), { what: 'the window to be maximized' });
  await waitFor(() => drv.eval(() => document.hasFocus()), { what: 'the page to keep the keyboard focus' });
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the window to keep the focus' });

  // A key lost while the window manager was still busy with the maximize
  // leaves the window as it was; only then is F9 pressed again.
  for (let attempt = 1; ; attempt++) {
    await key(d, 'F9');
    const moved = await waitFor(async () => !(await isMaximized(d, id)) || (await pressed(drv, '#btn-snap-right')) === 'true',
      { timeout: 5000, what: 'F9 to be taken' }).then(() => true, () => false);
    if (moved || attempt >= 3) break;
  }
  await waitForOuter(d, id, half('right'), 'the right half');
  assert.equal(await isMaximized(d, id), false);
  await waitForPressed(drv, '#btn-snap-right', 'true');

  await key(d, 'F9');
  await waitFor(() => isMaximized(d, id), { what: 'the window to be maximized again' });
  await waitForPressed(drv, '#btn-snap-right', 'false');
  await waitForOuter(d, id, WORK_AREA, 'the whole work area');
});

test('a snapped window dragged 2 px stays snapped; dragged 4 px it is dropped after the drag pauses', async (t) => {
  const { d, drv, id } = await start(t);
  const before = await d.geometry(id);
  await key(d, 'F9');
  await waitForOuter(d, id, half('right'), 'the right half');
  await waitForPressed(drv, '#btn-snap-right', 'true');

  await dragTitleBar(d, id, 2, 0);
  await waitForOuter(d, id, { ...half('right'), x: half('right').x + 2 }, 'the window dragged by 2 px');
  // Nothing announces a kept snap, so give the settle check (320 ms after the
  // last move) three times its delay. A slow machine can only make this pass
  // without proving much, never fail wrongly; the restore below then shows the
  // backend still held the snap.
  await new Promise((ok) => setTimeout(ok, 1000));
  assert.equal(await pressed(drv, '#btn-snap-right'), 'true');
  await key(d, 'F9');
  await waitForClient(d, id, before, 'the restore of a snap that survived a 2 px drag');

  await key(d, 'F9');
  await waitForOuter(d, id, half('right'), 'the right half again');
  await waitForPressed(drv, '#btn-snap-right', 'true');
  // The snap's own moves scheduled a settle check of their own. Let it pass
  // first: were it still pending, it could read the dragged geometry before
  // the drag's event arrives and drop the snap at once, which is right for
  // the user but proves nothing about waiting for the drag to pause.
  await new Promise((ok) => setTimeout(ok, 1000));
  const dragged = { ...half('right'), x: half('right').x + 4 };
  const moved = await dragTitleBar(d, id, 4, 0);
  await waitForPressed(drv, '#btn-snap-right', 'false');
  // The drop waits for the drag to pause: never sooner than the settle delay.
  assert.ok(Date.now() - moved >= 300, `un-pressed ${Date.now() - moved} ms after the drag`);
  assert.deepEqual(await outer(d, id), dragged, 'the window stays where it was dragged');

  // The page knows the snap is gone: F9 snaps again instead of restoring.
  await key(d, 'F9');
  await waitForOuter(d, id, half('right'), 'a new snap after the dropped one');
});

test('Ctrl+F9 keeps the window above others and leaves its snap alone', async (t) => {
  const { d, drv, id } = await start(t);
  await key(d, 'F9');
  await waitForOuter(d, id, half('right'), 'the right half');
  await waitForPressed(drv, '#btn-snap-right', 'true');

  await key(d, 'ctrl+F9');
  await waitFor(async () => (await d.wmState(id)).includes('_NET_WM_STATE_ABOVE'), { what: '_NET_WM_STATE_ABOVE' });
  await waitForPressed(drv, '#btn-pin', 'true');
  assert.deepEqual(await outer(d, id), half('right'));
  assert.equal(await pressed(drv, '#btn-snap-right'), 'true');

  // Restoring keeps the pin; Ctrl+F9 again lets the window go.
  await key(d, 'F9');
  await waitForPressed(drv, '#btn-snap-right', 'false');
  assert.ok((await d.wmState(id)).includes('_NET_WM_STATE_ABOVE'));
  await key(d, 'ctrl+F9');
  await waitFor(async () => !(await d.wmState(id)).includes('_NET_WM_STATE_ABOVE'), { what: 'keep-above to be dropped' });
  await waitForPressed(drv, '#btn-pin', 'false');
});
