// Interface language: detection, the string table, lookup, and re-painting.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';

const shared = useBrowser();
const { open } = shared;
const booted = (page) => waitInPage(page, () => document.querySelectorAll('#langs button').length === 4);

test('detection: stored locale first, then the browser tag', async () => {
  const { page } = await open();
  await booted(page);
  const cases = [
    [null, 'zh-HK', 'zh-TW'], [null, 'zh-MO', 'zh-TW'], [null, 'zh-TW', 'zh-TW'], [null, 'zh-Hant-CN', 'zh-TW'],
    [null, 'zh-CN', 'zh-CN'], [null, 'zh-SG', 'zh-CN'], [null, 'zh', 'zh-CN'],
    [null, 'ja-JP', 'ja'], [null, 'de-DE', 'en'], [null, 'fr', 'en'], [null, '', 'en'],
    ['ja', 'zh-CN', 'ja'], ['en', 'zh-TW', 'en'], ['xx', 'zh-HK', 'zh-TW'], ['ZH-CN', 'fr', 'en'], ['', 'ja', 'ja'],
  ];
  const got = await page.evaluate((list) => import('/src/js/i18n.js')
    .then(({ detectLang }) => list.map(([stored, tag]) => detectLang(stored, tag))), cases);
  assert.deepEqual(got, cases.map((c) => c[2]));
});

test('a fresh page picks its locale from the browser and the stored choice', async () => {
  const cases = [
    { locale: 'zh-HK', want: 'zh-TW', fname: '未開啟檔案' },
    { locale: 'de-DE', want: 'en', fname: 'No file open' },
    { locale: 'zh-CN', storage: { 'tl-lang': 'ja' }, want: 'ja', fname: 'ファイルを開いていません' },
    { locale: 'fr', storage: { 'tl-lang': 'klingon' }, want: 'en', fname: 'No file open' },
  ];
  for (const { locale, storage, want, fname } of cases) {
    const { page, close } = await open({ locale, storage });
    await booted(page);
    assert.equal(await page.getAttribute('html', 'lang'), want, locale);
    assert.equal(await page.textContent('#fname'), fname);
    assert.equal(await page.textContent('#langs button.on'), { 'zh-TW': '繁體', en: 'English', ja: '日本語' }[want]);
    await close();
  }
});

test('the string table: every locale has the English keys in the same order, with the same placeholders', async () => {
  const { page } = await open();
  await booted(page);
  const table = await page.evaluate(() => import('/src/js/strings.js').then((m) => ({ strings: m.STRINGS, locales: m.LOCALES })));
  assert.deepEqual(table.locales, ['zh-CN', 'zh-TW', 'ja', 'en']);
  const english = table.strings.en;
  const keys = Object.keys(english);
  const holes = (s) => (s.match(/\{\w+\}/g) || []).sort().join();
  for (const code of table.locales) {
    const entries = table.strings[code];
    assert.deepEqual(Object.keys(entries), keys, code);
    for (const key of keys) {
      assert.ok(entries[key].length > 0, `${code}.${key} is empty`);
      assert.equal(holes(entries[key]), holes(english[key]), `${code}.${key} placeholders`);
    }
  }
  // Every key the page spells out, in its marks and its t() calls, is in the table.
  const { readFile, readdir } = await import('node:fs/promises');
  const { join } = await import('node:path');
  const { ROOT } = await import('./harness.mjs');
  const html = await readFile(join(ROOT, 'src', 'index.html'), 'utf8');
  const used = [...html.matchAll(/\sdata-k[tap]?="(\w+)"/g)].map((m) => m[1]);
  for (const file of (await readdir(join(ROOT, 'src', 'js'))).filter((f) => f.endsWith('.js'))) {
    const source = await readFile(join(ROOT, 'src', 'js', file), 'utf8');
    used.push(...[...source.matchAll(/\bt\('(\w+)'/g)].map((m) => m[1]));
  }
  assert.ok(used.length > 20);
  assert.deepEqual([...new Set(used)].filter((key) => !(key in english)), []);
  // A few texts whose exact spelling matters (full-width colons, en dash, middle dots).
  assert.equal(table.strings['zh-CN'].openFail, '打开失败：{e}');
  assert.equal(table.strings['zh-TW'].copiedLines, '已複製第 {a}–{b} 行');
  assert.equal(table.strings.ja.meta, '{n} 文字 · 約 {m} 分 · 描画 {ms} ms');
  assert.equal(table.strings.en.noBaseDir, "This file came in through the Open button, so relative paths can't be resolved");
});

test('t fills placeholders, leaves them without vars, and falls back to English, then the key', async () => {
  const { page } = await open({ storage: { 'tl-lang': 'en' } });
  await booted(page);
  const got = await page.evaluate(async () => {
    const { t, setLang } = await import('/src/js/i18n.js');
    const { STRINGS } = await import('/src/js/strings.js');
    const out = {
      meta: t('meta', { n: '1,234', m: 5, ms: 42 }),
      lines: t('copiedLines', { a: 3 }),
      nullVar: t('openFail', { e: null }),
      raw: t('copiedLine'),
      unknown: t('noSuchKey'),
    };
    setLang('ja');
    delete STRINGS.ja.copy;
    out.jaFallback = t('copy');
    out.jaOwn = t('copied');
    return out;
  });
  assert.deepEqual(got, {
    meta: '1,234 words · ~5 min · 42 ms',
    lines: 'Copied lines 3–',
    nullVar: 'Open failed: ',
    raw: 'Copied line {n}',
    unknown: 'noSuchKey',
    jaFallback: 'Copy',
    jaOwn: 'コピーしました',
  });
});

test('switching language repaints static marks and state tooltips, and remembers the choice', async () => {
  const { page } = await open({ colorScheme: 'dark' });
  await booted(page);
  assert.equal(await page.getAttribute('#btn-theme', 'title'), '切换到浅色');
  await page.click('#langs button:has-text("English")');
  assert.equal(await page.getAttribute('html', 'lang'), 'en');
  assert.equal(await page.getAttribute('#btn-theme', 'title'), 'Switch to light', 'state text wins over the static default');
  assert.equal(await page.getAttribute('#btn-theme', 'aria-label'), 'Switch theme');
  assert.equal(await page.getAttribute('#btn-open', 'title'), 'Open (Ctrl/Cmd+O)');
  assert.equal(await page.getAttribute('#find-input', 'placeholder'), 'Find…');
  assert.equal(await page.textContent('#filebar-refresh'), 'Reload');
  assert.equal(await page.textContent('#drop h2'), 'Drop a .md file here');
  assert.equal(await page.getAttribute('body', 'data-drag'), 'Release to load Markdown');
  assert.equal(await page.textContent('#fname'), 'No file open');
  assert.equal(await page.textContent('#langs button.on'), 'English');
  assert.equal(await page.evaluate(() => localStorage.getItem('tl-lang')), 'en');

  // The current language's button does nothing: no repaint, nothing stored.
  await page.evaluate(() => { localStorage.removeItem('tl-lang'); document.querySelector('#fname').textContent = 'marker'; });
  await page.click('#langs button:has-text("English")');
  assert.equal(await page.textContent('#fname'), 'marker');
  assert.equal(await page.evaluate(() => localStorage.getItem('tl-lang')), null);
});

test('a locale lacking a key leaves that static mark empty', async () => {
  const { page } = await open({ storage: { 'tl-lang': 'en' } });
  await booted(page);
  const title = await page.evaluate(async () => {
    const { STRINGS } = await import('/src/js/strings.js');
    const { setLang } = await import('/src/js/i18n.js');
    delete STRINGS['zh-TW'].printT;
    setLang('zh-TW');
    return document.querySelector('#btn-print').title;
  });
  assert.equal(title, '');
});
