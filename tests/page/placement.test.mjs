// The snap and pin buttons, F9 and its variants, following "snap-changed", the
// failure notices and browser mode, against the fake host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';

const TIP = {
  left: '贴到左半屏 (Shift+F9)',
  right: '贴到右半屏 (F9)',
  cancel: '取消贴边，还原窗口位置与大小 (F9)',
  pin: '置顶：窗口始终在最前 (Ctrl+F9)',
  unpin: '取消置顶 (Ctrl+F9)',
};

const shared = useBrowser();
const { open } = shared;

async function reader(options = { host: {} }) {
  const r = await open(options);
  await waitInPage(r.page, () => document.querySelectorAll('#langs button').length > 0);
  return r;
}

const buttons = (page) => page.evaluate(() => Object.fromEntries(['btn-snap-left', 'btn-snap-right', 'btn-pin'].map((id) => {
  const b = document.getElementById(id);
  return [id.replace('btn-', ''), { on: b.classList.contains('on'), pressed: b.getAttribute('aria-pressed'), title: b.title }];
})));

const placementCalls = (page) => page.evaluate(() => window.__hostCalls
  .filter((c) => ['snap_to', 'snap_clear', 'set_pin'].includes(c.cmd))
  .map((c) => (c.cmd === 'snap_to' ? `snap_to ${c.args.side}` : c.cmd === 'set_pin' ? `set_pin ${c.args.on}` : c.cmd)));

// Presses a key and waits until the host has been asked once more.
async function press(page, key) {
  const before = (await placementCalls(page)).length;
  await page.keyboard.press(key);
  await waitInPage(page, (n) => window.__hostCalls.filter((c) => ['snap_to', 'snap_clear', 'set_pin'].includes(c.cmd)).length > n, before);
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
}

async function expectButtons(page, want) {
  const got = await buttons(page);
  const shape = (on, onTip, offTip) => ({ on, pressed: String(on), title: on ? onTip : offTip });
  assert.deepEqual(got, {
    'snap-left': shape(want.snap === 'left', TIP.cancel, TIP.left),
    'snap-right': shape(want.snap === 'right', TIP.cancel, TIP.right),
    pin: shape(Boolean(want.pin), TIP.unpin, TIP.pin),
  });
}

test('F9, Shift+F9 and Ctrl+F9 snap, move, restore and pin', async () => {
  const { page, errors } = await reader();
  await expectButtons(page, { snap: 'none' });
  const steps = [
    { key: 'F9', call: 'snap_to right', snap: 'right' },
    { key: 'F9', call: 'snap_clear', snap: 'none' },
    { key: 'Shift+F9', call: 'snap_to left', snap: 'left' },
    { key: 'F9', call: 'snap_to right', snap: 'right' },
    { key: 'Shift+F9', call: 'snap_to left', snap: 'left' },
    { key: 'Shift+F9', call: 'snap_clear', snap: 'none' },
    { key: 'Control+F9', call: 'set_pin true', snap: 'none', pin: true },
    { key: 'F9', call: 'snap_to right', snap: 'right', pin: true },
    { key: 'Control+Shift+F9', call: 'set_pin false', snap: 'right', pin: false },
    { key: 'Meta+F9', call: 'set_pin true', snap: 'right', pin: true },
  ];
  for (const step of steps) {
    await press(page, step.key);
    assert.equal((await placementCalls(page)).at(-1), step.call, step.key);
    await expectButtons(page, step);
  }
  assert.equal((await placementCalls(page)).length, steps.length, 'one request per press');
  assert.deepEqual(errors, []);
});

test('F9 acts wherever the focus is and takes the key from the browser', async () => {
  const { page } = await reader();
  await page.evaluate(() => {
    window.__prevented = [];
    window.addEventListener('keydown', (e) => window.__prevented.push(e.defaultPrevented));
    const input = document.createElement('input');
    input.id = 'probe-input';
    document.body.append(input);
  });
  await page.focus('#probe-input');
  await press(page, 'F9');
  assert.deepEqual(await placementCalls(page), ['snap_to right']);
  assert.deepEqual(await page.evaluate(() => window.__prevented), [true]);
});

test('the buttons snap, restore from the pressed side, and pin', async () => {
  const { page } = await reader();
  await page.click('#btn-snap-left');
  await waitInPage(page, () => document.querySelector('#btn-snap-left').classList.contains('on'));
  await page.click('#btn-snap-left');
  await waitInPage(page, () => !document.querySelector('#btn-snap-left').classList.contains('on'));
  await page.click('#btn-snap-right');
  await waitInPage(page, () => document.querySelector('#btn-snap-right').classList.contains('on'));
  await page.click('#btn-pin');
  await waitInPage(page, () => document.querySelector('#btn-pin').classList.contains('on'));
  assert.deepEqual(await placementCalls(page), ['snap_to left', 'snap_clear', 'snap_to right', 'set_pin true']);
  await expectButtons(page, { snap: 'right', pin: true });
});

test('"snap-changed" drops or sets the snap shown, and leaves the pin alone', async () => {
  const { page } = await reader();
  await press(page, 'F9');
  await press(page, 'Control+F9');
  await expectButtons(page, { snap: 'right', pin: true });
  const cases = [
    { payload: null, snap: 'none' },
    { payload: 'left', snap: 'left' },
    { payload: undefined, snap: 'none' },
  ];
  for (const c of cases) {
    await page.evaluate((p) => window.__HOST__.__emit('snap-changed', p), c.payload);
    await expectButtons(page, { snap: c.snap, pin: true });
  }
  // The page now believes "none", so F9 snaps again rather than restoring.
  await press(page, 'F9');
  assert.equal((await placementCalls(page)).at(-1), 'snap_to right');
});

test('a refused request says why and leaves the buttons as they were', async () => {
  const { page } = await reader();
  await press(page, 'F9');
  const cases = [
    { cmd: 'snap_to', key: 'Shift+F9', notice: '贴边失败：没有找到窗口所在的显示器' },
    { cmd: 'snap_clear', key: 'F9', notice: '还原失败：窗口不存在' },
    { cmd: 'set_pin', key: 'Control+F9', notice: '置顶失败：窗口不存在' },
  ];
  for (const c of cases) {
    await page.evaluate(([cmd, text]) => { window.__fakeHost.answers[cmd] = { reject: text }; }, [c.cmd, c.notice.split('：')[1]]);
    await press(page, c.key);
    await waitInPage(page, (text) => document.querySelector('#toast')?.textContent === text, c.notice);
    await expectButtons(page, { snap: 'right', pin: false });
  }
});

test('a language change re-words the pressed tooltips', async () => {
  const { page } = await reader();
  await press(page, 'Shift+F9');
  await press(page, 'Control+F9');
  await page.evaluate(() => import('/src/js/i18n.js').then((m) => m.setLang('en')));
  const got = await buttons(page);
  assert.equal(got['snap-left'].title, 'Unsnap and restore window position and size (F9)');
  assert.equal(got['snap-right'].title, 'Snap to right half (F9)');
  assert.equal(got.pin.title, 'Turn off always on top (Ctrl+F9)');
});

test('browser mode answers snapping and pinning with notices only', async () => {
  const { page, errors } = await reader({});
  const cases = [
    { act: () => page.keyboard.press('F9'), notice: '浏览器模式没有窗口可以贴边' },
    { act: () => page.keyboard.press('Control+F9'), notice: '浏览器模式没有窗口可以置顶' },
    { act: () => page.click('#btn-snap-left'), notice: '浏览器模式没有窗口可以贴边' },
    { act: () => page.keyboard.press('Shift+F9'), notice: '浏览器模式没有窗口可以贴边' },
    { act: () => page.click('#btn-pin'), notice: '浏览器模式没有窗口可以置顶' },
  ];
  for (const c of cases) {
    await page.evaluate(() => document.querySelector('#toast')?.replaceChildren());
    await c.act();
    await waitInPage(page, (text) => document.querySelector('#toast')?.textContent === text, c.notice);
    await expectButtons(page, { snap: 'none' });
  }
  // The restore path is silent there, though a pressed button cannot arise in this mode.
  const silent = await page.evaluate(() => import('/src/js/placement.js').then(async (m) => {
    document.querySelector('#toast').replaceChildren();
    await m.snapClear();
    return document.querySelector('#toast').textContent;
  }));
  assert.equal(silent, '');
  assert.deepEqual(errors, []);
});
