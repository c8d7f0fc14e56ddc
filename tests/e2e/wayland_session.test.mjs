// A GNOME Wayland session (headless mutter). With XWayland the program takes
// X11 through it by itself, so snap, restore, pin and the cascade work as under
// any X11 window manager, measured by mutter's own view of the frame. Without
// XWayland it runs on Wayland, where a program can neither move its windows
// nor keep them above: the commands answer their failure and the page claims
// no snap or pin it does not have.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, TITLE_SUFFIX } from './harness.mjs';
import { mutterDesktop, visibleFrame } from './mutter.mjs';

const DOC = { 'a.md': '# Placement\n\nA line of text.\n' };

async function workArea(d) {
  const r = await d.x('xprop', ['-root', '_NET_WORKAREA']);
  const [x, y, width, height] = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(r.stdout).slice(1).map(Number);
  return { x, y, width, height };
}

async function waitForFrame(d, id, want, what) {
  let last;
  try {
    await waitFor(async () => {
      last = await visibleFrame(d, id);
      return JSON.stringify(last) === JSON.stringify(want);
    }, { what });
  } catch (e) {
    throw new Error(`${e.message}: wanted ${JSON.stringify(want)}, last ${JSON.stringify(last)}`, { cause: e });
  }
}

const pressed = (drv, selector) =>
  drv.eval((sel) => document.querySelector(sel).getAttribute('aria-pressed'), selector);

async function waitForPressed(drv, selector, value) {
  await waitFor(async () => (await pressed(drv, selector)) === value, { what: `${selector} aria-pressed=${value}` });
}

// Mutter draws the frame of a plain X11 window itself; with client-side
// decorations GTK draws title bar and shadow inside the X window instead.
const FRAMES = [
  { name: 'a frame drawn by mutter', env: {} },
  { name: 'client-side decorations with their shadow', env: { GTK_CSD: '1' } },
];

for (const frame of FRAMES) {
  test(`with XWayland F9 puts the frame exactly on the right half and back, Ctrl+F9 pins (${frame.name})`, async (t) => {
    const d = await mutterDesktop(t, { files: DOC });
    const drv = await d.driver([d.path('a.md')], { env: frame.env });
    const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
    await d.x('xdotool', ['windowactivate', '--sync', id]);
    await waitFor(async () => (await d.activeWindow()) === id, { what: 'the window to have the focus' });
    await waitFor(() => drv.eval(() => document.hasFocus()), { what: 'the page to have the keyboard focus' });
    const area = await workArea(d);
    const right = { x: area.x + Math.floor(area.width / 2), y: area.y, width: Math.floor(area.width / 2), height: area.height };
    const before = await visibleFrame(d, id);

    await d.x('xdotool', ['key', 'F9']);
    await waitForFrame(d, id, right, 'the right half of the work area');
    await waitForPressed(drv, '#btn-snap-right', 'true');
    // A frame measured other than mutter reports it puts the window off its
    // expected place, and the settle check drops the snap 320 ms after the
    // move. Nothing announces a kept snap, so wait three times that; F9 then
    // restores only if the backend still holds the snap.
    await new Promise((ok) => setTimeout(ok, 1000));
    assert.equal(await pressed(drv, '#btn-snap-right'), 'true');

    await d.x('xdotool', ['key', 'F9']);
    await waitForFrame(d, id, before, 'the frame from before the snap');
    await waitForPressed(drv, '#btn-snap-right', 'false');

    await d.x('xdotool', ['key', 'ctrl+F9']);
    await waitFor(async () => (await d.wmState(id)).includes('_NET_WM_STATE_ABOVE'), { what: '_NET_WM_STATE_ABOVE' });
    await waitForPressed(drv, '#btn-pin', 'true');
  });
}

test('with XWayland a second document opens in a window cascaded 26 px from the main window', async (t) => {
  const d = await mutterDesktop(t, { files: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  d.launch([d.path('a.md')]);
  const main = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  const later = d.launch([d.path('b.md')]);
  assert.deepEqual(await later.wait(), { code: 0, signal: null });
  const doc = await d.waitForTitle('b.md' + TITLE_SUFFIX);

  const m = await visibleFrame(d, main);
  const g = await visibleFrame(d, doc);
  assert.deepEqual([g.x - m.x, g.y - m.y], [26, 26]);
  assert.deepEqual([g.width, g.height], [m.width, m.height]);
});

// Keys as WebDriver types them (no X server to send them through).
const KEY = { F9: '\uE039', SHIFT: '\uE008', CONTROL: '\uE009' };

async function press(drv, ...keys) {
  const down = keys.map((value) => ({ type: 'keyDown', value }));
  const up = keys.reverse().map((value) => ({ type: 'keyUp', value }));
  await drv.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
  await drv.request('DELETE', '/actions');
}

const toastText = (drv) => drv.eval(() => document.getElementById('toast')?.textContent ?? '');

test('without XWayland snap and pin answer their failure and the page shows no snap or pin', async (t) => {
  const d = await mutterDesktop(t, { xwayland: false, files: DOC });
  const drv = await d.driver([d.path('a.md')]);
  await waitFor(async () => (await drv.eval(() => document.title)) === 'a.md' + TITLE_SUFFIX,
    { what: 'the document to open' });

  // The commands themselves refuse, naming why.
  for (const [cmd, args] of [['snap_to', { side: 'right' }], ['snap_to', { side: 'left' }], ['set_pin', { on: true }]]) {
    const r = await drv.call((c, a) => window.__HOST__.invoke(c, a), cmd, args);
    assert.equal(r.ok, false, `${cmd} ${JSON.stringify(args)} answered ${JSON.stringify(r)}`);
    assert.match(r.error, /Wayland/);
  }

  // Every way the page asks shows the failure and leaves all three buttons up.
  const asks = [
    ['F9', () => press(drv, KEY.F9)],
    ['Shift+F9', () => press(drv, KEY.SHIFT, KEY.F9)],
    ['Ctrl+F9', () => press(drv, KEY.CONTROL, KEY.F9)],
    ['the right snap button', () => drv.eval(() => document.getElementById('btn-snap-right').click())],
    ['the pin button', () => drv.eval(() => document.getElementById('btn-pin').click())],
  ];
  for (const [what, ask] of asks) {
    await drv.eval(() => { const box = document.getElementById('toast'); if (box) box.textContent = ''; });
    await ask();
    await waitFor(async () => /Wayland/.test(await toastText(drv)), { what: `the failure notice after ${what}` });
    for (const button of ['#btn-snap-left', '#btn-snap-right', '#btn-pin'])
      assert.equal(await pressed(drv, button), 'false', `${button} after ${what}`);
  }
});
