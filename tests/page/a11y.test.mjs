// Assistive technology: axe-core over the page as the reader meets it (the
// empty page, a document in both themes, the find bar, the image viewer, the
// file bar) finds no serious or critical violation; formulas read as their
// MathML; a document shown in parts says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { useBrowser, waitInPage, ROOT } from './harness.mjs';
import { openHostDoc, shownWhole, fence } from './doc-helpers.mjs';
import { STRINGS } from '../../src/js/strings.js';

const shared = useBrowser();
const AXE = readFile(join(ROOT, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// The serious and critical violations axe finds in the page, one line each:
// the rule, then the elements it names.
async function violations(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.evaluate(await AXE);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    const detail = (n) => {
      const data = n.any?.[0]?.data;
      return data && data.contrastRatio ? ` [${data.fgColor} on ${data.bgColor}: ${data.contrastRatio}]` : '';
    };
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ') + detail(n)) }));
  });
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 5).join(', ')}`);
}

const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

const DOC = [
  '# A document',
  'Some text with a [link](https://example.org) and `code`, and a formula $a^2 + b^2 = c^2$.',
  '## Code and a table',
  fence('js', '// every kind of token\nconst a = 1, s = "two";\nconsole.log(Math.max(a, 2), /x+/g, `t${s}`);\nclass K extends Object { static m() { return null; } }'),
  fence('html', '<!-- a comment -->\n<p class="x" id="y">text</p>'),
  fence('diff', '+ added\n- removed'),
  '### A smaller heading',
  'Text under it, with ==a mark== and ~~struck~~ words.[^1]',
  '[^1]: A footnote.',
  '| name | value |\n|---|---|\n| one | 1 |\n| two | 2 |',
  '## Pictures',
  '![a small picture](pic.png)',
  '- [x] done\n- [ ] to do',
  '$$\\int_0^1 x\\,dx = \\frac{1}{2}$$',
  '> a quote',
].join('\n\n');

const openDoc = (options = {}) => openHostDoc(shared.browser, shared.server, DOC, { files: { '/docs/pic.png': { bytes: [...PIXEL] } }, ...options });

test('the empty page, in Chinese and in English, has no serious or critical violation', async () => {
  for (const locale of ['zh-CN', 'en']) {
    const { page, close } = await shared.open({ storage: { 'tl-lang': locale, 'tl-recent': JSON.stringify([{ path: '/docs/a.md', name: 'a.md', ts: Date.now() }]) } });
    await waitInPage(page, () => !document.documentElement.classList.contains('booting'));
    assert.deepEqual(await violations(page), [], locale);
    await close();
  }
});

test('a document in the light and the dark theme, with its find bar open, has none', async () => {
  for (const theme of ['light', 'dark']) {
    const { page, close } = await openDoc({ storage: { 'tl-theme': theme } });
    await waitInPage(page, () => document.querySelector('#doc img')?.src.startsWith('data:'));
    assert.deepEqual(await violations(page), [], `${theme}: the document`);
    await page.keyboard.press('Control+f');
    await page.keyboard.type('const');
    await waitInPage(page, () => /^1\/[1-9]/.test(document.querySelector('#find-count').textContent));
    assert.deepEqual(await violations(page), [], `${theme}: the find bar with hits`);
    await close();
  }
});

test('the image viewer and the file bar have none', async () => {
  const { page } = await openDoc();
  await page.click('#doc img');
  await waitInPage(page, () => !document.querySelector('#imgview').hidden);
  assert.deepEqual(await violations(page), [], 'the viewer');
  await page.keyboard.press('Escape');
  await waitInPage(page, () => document.querySelector('#imgview').hidden);

  // A change on disk shows the file bar at the next poll.
  await page.evaluate(() => { window.__fakeHost.stamps['/docs/a.md'] = 987654321; });
  await waitInPage(page, () => !document.querySelector('#filebar').hidden, undefined, 10000);
  assert.deepEqual(await violations(page), [], 'the file bar');
});

test('formulas read as their MathML, not as the pieces of their drawing', async () => {
  const { page } = await openDoc();
  await waitInPage(page, () => document.querySelectorAll('#doc .katex').length === 2);
  const tree = await page.locator('#doc').ariaSnapshot();
  assert.match(tree, /- math: a 2 \+ b 2 = c 2/);
  assert.match(tree, /- math: ∫ 0 1 x d x = 1 2/);
  assert.equal(await page.$$eval('#doc .katex-html', (all) => all.every((el) => el.getAttribute('aria-hidden') === 'true')), true);
});

test('a document shown in parts says so to assistive technology, in the interface language; a short one does not', async () => {
  const long = Array.from({ length: 700 }, (_, i) => `## Part ${i}\n\nWords of part ${i}.`).join('\n\n');
  for (const [md, shown] of [[long, true], ['# Short\n\ntext\n', false]]) {
    const { page, close } = await openHostDoc(shared.browser, shared.server, md, { storage: { 'tl-lang': 'en' } });
    await shownWhole(page, 60000);
    const note = await page.evaluate(() => {
      const el = document.getElementById('doc-parts');
      return { hidden: el.hidden, text: el.textContent, partial: document.querySelector('#doc').classList.contains('partial') };
    });
    assert.equal(note.hidden, !shown);
    assert.equal(note.partial, shown, 'the note follows the document');
    if (shown) {
      assert.equal(note.text, STRINGS.en.docInParts);
      assert.match(await page.locator('body').ariaSnapshot(), /This long document is shown a part at a time/);
    }
    await close();
  }
});
