// Alert blocks: the backend's callouts (the render fixture, as the dump mode
// writes it) styled by kind in both themes and in print, titled in the
// reader's language; the built-in renderer gives the same shape.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { useBrowser, waitInPage, ROOT } from './harness.mjs';
import { openHostDoc, openBrowserDoc } from './doc-helpers.mjs';

const shared = useBrowser();
const fixture = (ext) => readFileSync(join(ROOT, 'tests', 'fixtures', 'render', `alerts.${ext}`), 'utf8');

const KINDS = ['note', 'tip', 'important', 'warning', 'caution'];
const RULE = {
  light: { note: 'rgb(9, 105, 218)', tip: 'rgb(26, 127, 55)', important: 'rgb(130, 80, 223)', warning: 'rgb(154, 103, 0)', caution: 'rgb(207, 34, 46)' },
  dark: { note: 'rgb(68, 147, 248)', tip: 'rgb(63, 185, 80)', important: 'rgb(171, 125, 248)', warning: 'rgb(210, 153, 34)', caution: 'rgb(248, 81, 73)' },
};
const TITLES = {
  'zh-CN': ['注意', '提示', '重要', '警告', '当心'],
  en: ['Note', 'Tip', 'Important', 'Warning', 'Caution'],
};

// How the first callout of each kind looks, and how the plain quotes look.
const looks = (page) => page.evaluate((kinds) => {
  const one = (kind) => {
    const box = document.querySelector(`#doc div.alert-${kind}`);
    const title = box.querySelector('.alert-title');
    const icon = getComputedStyle(title, '::before');
    const style = getComputedStyle(box);
    return {
      title: title.textContent,
      rule: style.borderLeftColor,
      ruleWidth: style.borderLeftWidth,
      titleColour: getComputedStyle(title).color,
      icon: icon.content !== 'none' && icon.width !== '0px' && /^url\("data:image\/svg\+xml/.test(icon.webkitMaskImage || icon.maskImage),
    };
  };
  return {
    kinds: Object.fromEntries(kinds.map((k) => [k, one(k)])),
    quotes: [...document.querySelectorAll('#doc blockquote')].map((q) => q.firstElementChild.textContent.split('\n')[0]),
    plainRule: getComputedStyle(document.querySelector('#doc blockquote')).borderLeftColor,
  };
}, KINDS);

const PLAIN_QUOTES = ['Text before [!NOTE]', '[!NOTE] and more on the same line.', '[!note]', '[!DANGER]', '[!NOTE]', '[!TIP]'];

for (const theme of ['light', 'dark']) {
  test(`the five kinds are callouts with their own rule, icon and title in the ${theme} theme and in print`, async () => {
    const { page, errors } = await openHostDoc(shared.browser, shared.server, fixture('md'), {
      answers: { render_md: fixture('html') }, storage: { 'tl-theme': theme },
    });
    const got = await looks(page);
    KINDS.forEach((kind, i) => {
      assert.deepEqual(got.kinds[kind], { title: TITLES['zh-CN'][i], rule: RULE[theme][kind], ruleWidth: '3px', titleColour: RULE[theme][kind], icon: true }, kind);
    });
    assert.deepEqual(got.quotes, PLAIN_QUOTES, 'any other quote stays a quote');
    assert.ok(!Object.values(RULE[theme]).includes(got.plainRule), 'a plain quote keeps its own rule');

    // Paper is white: print takes the light colours in either theme.
    await page.emulateMedia({ media: 'print' });
    const printed = await looks(page);
    for (const kind of KINDS) assert.equal(printed.kinds[kind].rule, RULE.light[kind], `${kind} in print`);
    assert.deepEqual(errors, []);
  });
}

test('titles follow the interface language and survive a re-render', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, fixture('md'), { answers: { render_md: fixture('html') } });
  const titles = () => page.$$eval('#doc div.alert > .alert-title', (ts) => ts.slice(0, 5).map((t) => t.textContent));
  assert.deepEqual(await titles(), TITLES['zh-CN']);
  await page.evaluate(() => import('/src/js/i18n.js').then((m) => m.setLang('en')));
  assert.deepEqual(await titles(), TITLES.en);
  // Rendered again, from the English titles the backend writes.
  await page.evaluate(() => import('/src/js/pipeline.js').then((P) => P.render()));
  await waitInPage(page, () => window.__hostCalls.filter((c) => c.cmd === 'render_md').length === 2);
  await waitInPage(page, () => document.querySelector('#doc .alert-title')?.textContent === 'Note');
  assert.deepEqual(await titles(), TITLES.en);
});

test('the built-in renderer writes the same callouts and quotes as the backend', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, fixture('md'), { locale: 'en-US' });
  // Element structure, attributes and text, without the white space between blocks.
  const shape = (html) => page.evaluate((h) => {
    const box = document.createElement('div');
    box.innerHTML = h;
    const walk = (node) => {
      for (const child of [...node.childNodes]) {
        if (child.nodeType === Node.TEXT_NODE && !child.data.trim()) child.remove();
        else if (child.nodeType === Node.ELEMENT_NODE) walk(child);
      }
    };
    walk(box);
    return box.innerHTML;
  }, html);
  const own = await page.evaluate(() => document.querySelector('#doc').innerHTML);
  assert.equal(await shape(own), await shape(fixture('html')));
});
