// The recent-files list: relative times, the stored list's rules, and the list on
// the empty page with its clicks and Clear.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';

const shared = useBrowser();
const { open } = shared;

const MIN = 60 * 1000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tl-recent')));
const rows = (page) => page.$$eval('#recent .recent-item', (items) => items.map((row) => ({
  name: row.querySelector('.rn').textContent,
  path: row.querySelector('.rp').textContent,
  time: row.querySelector('.rt').textContent,
  title: row.title,
})));
const push = (page, path, name) => page.evaluate(([p, n]) => import('/src/js/recent.js').then((m) => m.pushRecent(p, n)), [path, name]);

test('relTime speaks in whole units up to a week, then gives the month and day', async () => {
  const cases = [
    { age: 59 * 1000, zh: '刚刚', en: 'just now' },
    { age: MIN, zh: '1 分钟前', en: '1 min ago' },
    { age: HOUR - 1000, zh: '59 分钟前', en: '59 min ago' },
    { age: HOUR, zh: '1 小时前', en: '1 h ago' },
    { age: DAY - 1000, zh: '23 小时前', en: '23 h ago' },
    { age: 6 * DAY + 23 * HOUR, zh: '6 天前', en: '6 d ago' },
    { age: 7 * DAY, zh: '3-7', en: '3-7' },
    { age: -5 * MIN, zh: '刚刚', en: 'just now' },
  ];
  for (const lang of ['zh', 'en']) {
    const { page, close } = await open({
      storage: { 'tl-lang': lang === 'zh' ? 'zh-CN' : 'en' },
      beforeLoad: (p) => p.clock.install(),
    });
    // Noon on the 14th of March, local time: seven days back is the 7th.
    const now = await page.evaluate(() => new Date(2026, 2, 14, 12, 0, 0).getTime());
    await page.clock.setFixedTime(now);
    const got = await page.evaluate(([ages, base]) => import('/src/js/recent.js')
      .then((m) => ages.map((age) => m.relTime(base - age))), [cases.map((c) => c.age), now]);
    assert.deepEqual(got, cases.map((c) => c[lang]), lang);
    // A stored time that is not a number shows no time rather than "NaN-NaN".
    const odd = await page.evaluate(() => import('/src/js/recent.js')
      .then((m) => ['yesterday', NaN, null, undefined, {}, Infinity].map((ts) => m.relTime(ts))));
    assert.deepEqual(odd, ['', '', '', '', '', ''], lang);
    await close();
  }
});

test('the list keeps one entry per exact path, newest first, at most ten', async () => {
  const { page, errors } = await open({ host: {}, beforeLoad: (p) => p.clock.install() });
  await page.clock.setFixedTime(1_000_000_000_000);
  for (let i = 1; i <= 10; i += 1) await push(page, `/d/${i}.md`, `${i}.md`);
  assert.deepEqual((await stored(page)).map((e) => e.path), [10, 9, 8, 7, 6, 5, 4, 3, 2, 1].map((i) => `/d/${i}.md`));

  await page.clock.setFixedTime(1_000_000_060_000);
  await push(page, '/d/3.md', '3.md');
  let list = await stored(page);
  assert.equal(list.length, 10);
  assert.deepEqual(list[0], { path: '/d/3.md', name: '3.md', ts: 1_000_000_060_000 });
  assert.equal(list.filter((e) => e.path === '/d/3.md').length, 1);

  await push(page, '/d/11.md', '11.md');
  list = await stored(page);
  assert.equal(list.length, 10);
  assert.equal(list[0].path, '/d/11.md');
  assert.ok(!list.some((e) => e.path === '/d/1.md'), 'the oldest entry is pushed out');

  await push(page, '/d/11.MD', '11.MD');
  list = await stored(page);
  assert.deepEqual(list.slice(0, 2).map((e) => e.path), ['/d/11.MD', '/d/11.md'], 'letter case makes another entry');

  // Drawn on the empty page in stored order, with tooltips and times.
  const drawn = await rows(page);
  assert.equal(drawn.length, 10);
  assert.deepEqual(drawn[0], { name: '11.MD', path: '/d/11.MD', time: '刚刚', title: '/d/11.MD' });
  assert.equal(drawn.at(-1).time, '1 分钟前');
  assert.equal(await page.textContent('#recent h3 .recent-label'), '最近打开');
  assert.equal(await page.isVisible('#recent'), true);
  assert.deepEqual(errors, []);
});

test('unusable stored lists count as empty and bad entries are skipped', async () => {
  const good = { path: '/d/good.md', name: 'good.md', ts: Date.now() };
  const cases = [
    { stored: 'not json', want: [] },
    { stored: JSON.stringify({ path: '/d/good.md' }), want: [] },
    { stored: JSON.stringify('/d/good.md'), want: [] },
    { stored: JSON.stringify([null, 7, {}, { name: 'x.md' }, { path: '' }, good]), want: ['/d/good.md'] },
    { stored: JSON.stringify([{ path: '/d/noname.md' }]), want: ['/d/noname.md'] },
  ];
  const { page, errors } = await open({ host: {}, storage: { 'tl-recent': cases[0].stored } });
  await waitInPage(page, () => document.querySelectorAll('#langs button').length > 0);
  assert.equal(await page.isVisible('#recent'), false, 'not JSON at start-up');
  for (const c of cases) {
    // Every drawing reads the stored list afresh, as another window may have written it.
    await page.evaluate((text) => {
      localStorage.setItem('tl-recent', text);
      return import('/src/js/recent.js').then((m) => m.renderRecent());
    }, c.stored);
    const drawn = await rows(page);
    assert.deepEqual(drawn.map((r) => r.path), c.want, c.stored);
    assert.equal(await page.isVisible('#recent'), c.want.length > 0, c.stored);
    if (c.want[0] === '/d/noname.md') assert.equal(drawn[0].name, '/d/noname.md', 'a missing name shows the path');
  }
  assert.deepEqual(errors, []);
});

test('clicking an entry opens it; a gone one is removed with a notice; Clear empties the list', async () => {
  const now = Date.now();
  const list = [
    { path: '/d/gone.md', name: 'gone.md', ts: now },
    { path: '/d/here.md', name: 'here.md', ts: now - 5 * MIN },
    { path: '/d/other.md', name: 'other.md', ts: now - 10 * MIN },
  ];
  const { page } = await open({
    host: { files: { '/d/here.md': '# Here\n\nstill on disk' } },
    storage: { 'tl-recent': JSON.stringify(list) },
  });
  await waitInPage(page, () => document.querySelectorAll('#recent .recent-item').length === 3);
  await page.click('#recent .recent-item[title="/d/gone.md"]');
  await waitInPage(page, () => document.querySelector('#toast')?.textContent
    === '打开失败，已从列表移除：找不到文件：/d/gone.md');
  assert.deepEqual((await rows(page)).map((r) => r.path), ['/d/here.md', '/d/other.md']);
  assert.deepEqual((await stored(page)).map((e) => e.path), ['/d/here.md', '/d/other.md']);

  await page.click('#recent .recent-clear');
  assert.equal(await page.isVisible('#recent'), false);
  assert.deepEqual(await stored(page), []);
});

test('an entry that opens moves to the top and the list leaves the page', async () => {
  const now = Date.now();
  const list = [
    { path: '/d/other.md', name: 'other.md', ts: now },
    { path: '/d/here.md', name: 'here.md', ts: now - 5 * DAY },
  ];
  const { page } = await open({
    host: { files: { '/d/here.md': '# Here\n\nstill on disk' } },
    storage: { 'tl-recent': JSON.stringify(list) },
  });
  await waitInPage(page, () => document.querySelectorAll('#recent .recent-item').length === 2);
  assert.equal((await rows(page))[1].time, '5 天前');
  await page.click('#recent .recent-item[title="/d/here.md"]');
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('still on disk'));
  assert.equal(await page.isVisible('#recent'), false);
  const after = await stored(page);
  assert.deepEqual(after.map((e) => e.path), ['/d/here.md', '/d/other.md']);
  assert.ok(after[0].ts >= now);
});

test('a document opened without a path stays out of the list', async () => {
  const { page } = await open({ host: {} });
  await page.setInputFiles('#file', { name: 'loose.md', mimeType: 'text/markdown', buffer: Buffer.from('# Loose') });
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('Loose'));
  assert.equal(await page.evaluate(() => localStorage.getItem('tl-recent')), null);
});

test('the list follows a language change', async () => {
  const { page } = await open({
    host: {},
    storage: { 'tl-recent': JSON.stringify([{ path: '/d/a.md', name: 'a.md', ts: Date.now() - 2 * HOUR }]) },
  });
  await waitInPage(page, () => document.querySelectorAll('#recent .recent-item').length === 1);
  await page.evaluate(() => import('/src/js/i18n.js').then((m) => m.setLang('en')));
  const en = await page.evaluate(() => import('/src/js/strings.js').then((m) => m.STRINGS.en));
  assert.equal(await page.textContent('#recent .recent-label'), en.recent);
  assert.equal(await page.textContent('#recent .recent-clear'), en.clear);
  assert.equal((await rows(page))[0].time, '2 h ago');
});

// A Latin-1 name reaches the page with its stray byte as a lone surrogate
// (docs/bridge.md); the checks run in the page, where that string lives.
test('a path that is not UTF-8 shows readably and reopens from the list exactly', async () => {
  const { page } = await open({ host: {} });
  await page.evaluate(() => import('/src/js/recent.js').then((m) => {
    window.__fakeHost.files['/d/d\udce9/caf\udce9.md'] = '# Caf\n\nfrom the list';
    m.pushRecent('/d/d\udce9/caf\udce9.md', 'caf\udce9.md');
  }));
  assert.deepEqual((await rows(page)).map(({ name, path, title }) => ({ name, path, title })),
    [{ name: 'caf\ufffd.md', path: '/d/d\ufffd/caf\ufffd.md', title: '/d/d\ufffd/caf\ufffd.md' }]);
  await page.click('#recent .recent-item');
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('from the list'));
  const seen = await page.evaluate(() => ({
    asked: window.__hostCalls.filter((c) => c.cmd === 'read_md').map((c) => c.args.path === '/d/d\udce9/caf\udce9.md'),
    stored: JSON.parse(localStorage.getItem('tl-recent'))[0].path === '/d/d\udce9/caf\udce9.md',
    title: document.title,
    hostTitle: window.__hostCalls.filter((c) => c.cmd === 'host:set_title').map((c) => c.args.title).pop(),
    shown: document.querySelector('#fname').textContent,
  }));
  assert.deepEqual(seen, {
    asked: [true], stored: true, title: 'caf\ufffd.md — Tallowen.md',
    hostTitle: 'caf\ufffd.md — Tallowen.md', shown: 'caf\ufffd.md',
  });
});

test('controls and direction marks in a name show as escapes in the list, the title and a notice; a backslash is part of a POSIX name', async () => {
  const { page } = await open({ host: {} });
  const path = '/d/we\\ird/x\\a\u001b[31m\nb\u202Egpj.md';
  await page.evaluate((p) => import('/src/js/recent.js').then((m) => {
    window.__fakeHost.files[p] = '# Odd\n\nodd name';
    m.pushRecent(p, p.slice(p.lastIndexOf('/') + 1));
    m.pushRecent('/d/gone\u2066.md', 'gone\u2066.md');
  }), path);
  const shownName = 'x\\a\\u001B[31m\\nb\\u202Egpj.md';
  assert.deepEqual((await rows(page)).map(({ name, path: p }) => ({ name, path: p })), [
    { name: 'gone\\u2066.md', path: '/d/gone\\u2066.md' },
    { name: shownName, path: `/d/we\\ird/${shownName}` },
  ]);
  // The gone entry's notice names it the same way.
  await page.click('#recent .recent-item >> nth=0');
  await waitInPage(page, () => document.getElementById('toast')?.textContent.includes('gone'));
  assert.match(await page.textContent('#toast'), /gone\\u2066\.md/);

  await page.click('#recent .recent-item >> nth=0');
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('odd name'));
  const seen = await page.evaluate(() => ({
    asked: window.__hostCalls.filter((c) => c.cmd === 'read_md').map((c) => c.args.path),
    title: document.title,
    hostTitle: window.__hostCalls.filter((c) => c.cmd === 'host:set_title').map((c) => c.args.title).pop(),
    shown: document.querySelector('#fname').textContent,
  }));
  assert.deepEqual(seen, {
    asked: ['/d/gone\u2066.md', path], title: `${shownName} — Tallowen.md`, hostTitle: `${shownName} — Tallowen.md`, shown: shownName,
  });
});

test('paths are one name per file: "." and ".." resolved and repeated separators collapsed by the text', async () => {
  const { page } = await open();
  const cases = [
    ['/d/sub/../index.md', '/d/index.md'],
    ['/d/./a.md', '/d/a.md'],
    ['/d//sub///a.md', '/d/sub/a.md'],
    ['/d/sub/../../../a.md', '/a.md'],
    ['/d/sub/..', '/d'],
    ['/', '/'],
    ['notes/../../b.md', '../b.md'],
    ['./a.md', 'a.md'],
    ['/d/...md', '/d/...md'],
  ];
  const got = await page.evaluate((list) => import('/src/js/paths.js')
    .then(({ normalizePath, inFolder }) => [list.map(([p]) => normalizePath(p)), inFolder('/d/sub/', '../x/./y.md')]), cases);
  assert.deepEqual(got, [cases.map(([, want]) => want), '/d/x/y.md']);
});

test('following links down and back up, twice, leaves one entry per file', async () => {
  const files = {
    '/d/index.md': '# Index\n\n[child](sub/child.md)\n',
    '/d/sub/child.md': '# Child\n\n[up](../index.md)\n',
  };
  const { page } = await open({ host: { files, answers: { cli_file: '/d/index.md' } } });
  for (let round = 0; round < 2; round += 1) {
    for (const [link, heading] of [['child', 'Child'], ['up', 'Index']]) {
      await waitInPage(page, (name) => [...document.querySelectorAll('#doc a')].some((a) => a.textContent === name), link);
      await page.click(`#doc a:text-is("${link}")`);
      await waitInPage(page, (h) => document.querySelector('#doc h1')?.textContent === h, heading);
    }
  }
  await waitInPage(page, () => JSON.parse(localStorage.getItem('tl-recent') || '[]').length > 0);
  assert.deepEqual((await stored(page)).map((e) => e.path), ['/d/index.md', '/d/sub/child.md']);
  const reads = await page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'read_md').map((c) => c.args.path));
  assert.deepEqual([...new Set(reads)], ['/d/index.md', '/d/sub/child.md']);
});

test('entries stored before paths were normalised are read under one name, the newest kept', async () => {
  const now = Date.now();
  const list = [
    { path: '/d/sub/../index.md', name: 'index.md', ts: now },
    { path: '/d/x//y.md', name: 'y.md', ts: now - MIN },
    { path: '/d/index.md', name: 'index.md', ts: now - 5 * MIN },
  ];
  const { page } = await open({ host: { files: { '/d/index.md': '# Index' } }, storage: { 'tl-recent': JSON.stringify(list) } });
  await waitInPage(page, () => document.querySelectorAll('#recent .recent-item').length > 0);
  assert.deepEqual((await rows(page)).map((r) => [r.path, r.time]), [['/d/index.md', '刚刚'], ['/d/x/y.md', '1 分钟前']]);
  await page.click('#recent .recent-item[title="/d/index.md"]');
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'Index');
  assert.deepEqual((await stored(page)).map((e) => e.path), ['/d/index.md', '/d/x/y.md']);
});
