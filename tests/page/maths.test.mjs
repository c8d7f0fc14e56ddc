// Formulas as the author typed them: the built-in renderer marks the same
// formulas as the backend (the renderer fixture tests/fixtures/render/maths.*),
// KaTeX gets their text byte for byte, a copy gives their sources, find
// matches them, and a heading with one is listed once in the contents.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { useBrowser, waitInPage, ROOT } from './harness.mjs';
import { openBrowserDoc } from './doc-helpers.mjs';

const shared = useBrowser();
const fixture = (ext) => readFile(join(ROOT, 'tests', 'fixtures', 'render', `maths.${ext}`), 'utf8');

// The formulas and the text of every block of an HTML fragment, read in the page.
const shapeIn = (page, html) => page.evaluate((h) => {
  const box = document.createElement('template');
  box.innerHTML = h;
  const root = box.content;
  return {
    formulas: [...root.querySelectorAll('span')].map((s) => [s.className, s.textContent]),
    blocks: [...root.querySelectorAll('h1, h2, p, li, th, td')].map((b) => [b.localName, b.textContent.trim()]),
    alts: [...root.querySelectorAll('img')].map((i) => i.getAttribute('alt')),
  };
}, html);

test('the built-in renderer marks exactly the formulas the backend marks, as typed', async () => {
  const [md, backend] = await Promise.all([fixture('md'), fixture('html')]);
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x\n');
  const builtIn = await page.evaluate((src) => import('/src/js/pipeline.js').then((m) => m.toHtml(src)), md);
  const ours = await shapeIn(page, builtIn);
  const want = await shapeIn(page, backend);
  assert.deepEqual(ours.formulas, want.formulas);
  assert.deepEqual(ours.blocks, want.blocks);
  assert.deepEqual(ours.alts, want.alts);
  // A few rows of the table, spelled out.
  const sources = want.formulas.map(([, text]) => text);
  for (const typed of ['$\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$', '$\\{x \\mid x > 0\\}$',
    '$\\int_0^1 f(x)\\,dx$', '$a*b*c$', '$x_1 + y_2 = z_{i_j}$', '$\\$5$', '\\(a_1\\,b\\)', '\\[x^2\\]']) {
    assert.ok(sources.includes(typed), `${typed} in ${JSON.stringify(sources)}`);
  }
  for (const prose of ['$5 and $10', '$ x$', '$x*y$', '$a `b$']) {
    assert.ok(!sources.some((s) => s.includes(prose)), `${prose} is no formula`);
  }
});

test('KaTeX typesets each formula from its source, byte for byte, and leaves prices alone', async () => {
  const md = [
    'Matrix $\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$ and $\\{x\\}$ and $a\\,b$.',
    'It costs $5 and $10 today.',
    '$$\n\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}\n$$',
  ].join('\n\n');
  const { page, errors } = await openBrowserDoc(shared.browser, shared.server, md);
  await waitInPage(page, () => document.querySelectorAll('#doc .katex').length === 4, undefined, 15000);
  const tex = await page.$$eval('#doc .katex-mathml annotation', (as) => as.map((a) => a.textContent));
  assert.deepEqual(tex, [
    '\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}', '\\{x\\}', 'a\\,b',
    '\n\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}\n',
  ]);
  // Two rows each: the row break reached the typesetter.
  assert.equal(await page.$$eval('#doc .katex-html .mtable .col-align-c > .vlist-t > .vlist-r > .vlist > span', (s) => s.length) > 0, true);
  assert.deepEqual(await page.$eval('#doc p:nth-child(2)', (p) => [p.textContent, p.querySelector('.katex')]), ['It costs $5 and $10 today.', null]);
  assert.equal(await page.$$eval('#doc .katex-error', (e) => e.length), 0);
  assert.deepEqual(errors, []);
});

const FORMULAS = 'Before $\\frac{x}{y}$ and $a_{50}^2+b$ after.\n\nNext $$x^2$$ line.\n';

// Selects from the start of the first paragraph (or inside its first formula)
// to the end of the last, then copies with the real key.
async function copySelection(page, { startInFormula = false } = {}) {
  await page.evaluate((inside) => {
    const ps = document.querySelectorAll('#doc p');
    const range = document.createRange();
    if (inside) range.setStart(ps[0].querySelector('.katex-html').firstChild, 0);
    else range.setStart(ps[0].firstChild, 0);
    const last = ps[ps.length - 1].lastChild;
    range.setEnd(last, last.data.length);
    const sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
  }, startInFormula);
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.keyboard.press('Control+c');
  return page.evaluate(() => navigator.clipboard.readText());
}

test('copying a selection gives each formula as typed between its delimiters', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, FORMULAS);
  await waitInPage(page, () => document.querySelectorAll('#doc .katex').length === 3, undefined, 15000);
  assert.equal(await copySelection(page), 'Before $\\frac{x}{y}$ and $a_{50}^2+b$ after.\n\nNext $$x^2$$ line.');
  // Starting inside a formula takes the whole formula.
  assert.equal(await copySelection(page, { startInFormula: true }), '$\\frac{x}{y}$ and $a_{50}^2+b$ after.\n\nNext $$x^2$$ line.');
  // The formulas are drawn again once the copy has read them.
  assert.equal(await page.$$eval('#doc .katex', (k) => k.filter((e) => e.getClientRects().length > 0).length), 3);
});

test('find matches a formula by its source and shows the hit on the formula', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'Energy: $E=mc^2$ and $x$ more.\n\nPlain E=mc here.\n');
  await waitInPage(page, () => document.querySelectorAll('#doc .katex').length === 2, undefined, 15000);
  await page.evaluate(() => import('/src/js/find.js').then((m) => m.runFind('E=mc')));
  assert.equal(await page.textContent('#find-count'), '1/2');
  const shown = () => page.$$eval('#doc .math-inline', (formulas) => formulas.map((f) => ({
    inSource: !!f.querySelector('.math-src mark.find-hit.active'),
    background: getComputedStyle(f.querySelector('.katex')).backgroundColor,
  })));
  const [hit, other] = await shown();
  assert.equal(hit.inSource, true);
  assert.notEqual(hit.background, 'rgba(0, 0, 0, 0)');
  assert.equal(other.background, 'rgba(0, 0, 0, 0)');
  // The next hit is outside the formula: it is lit as a hit, no longer the current one.
  await page.evaluate(() => import('/src/js/find.js').then((m) => m.findAgain(+1)));
  const [passed] = await shown();
  assert.notEqual(passed.background, 'rgba(0, 0, 0, 0)');
  assert.notEqual(passed.background, hit.background);
});

test('a heading with a formula is listed once, drawn, and its id comes from its source', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '## Energy $E=mc^2$\n\ntext\n\n## Plain\n');
  await waitInPage(page, () => document.querySelector('#toc a .katex'), undefined, 15000);
  const entry = await page.$eval('#toc li:first-child a', (a) => ({
    text: a.textContent, formulas: a.querySelectorAll('.katex').length, sources: a.querySelectorAll('.math-src, .katex-mathml').length,
  }));
  assert.deepEqual(entry, { text: 'Energy E=mc2', formulas: 1, sources: 0 });
  assert.equal(await page.$eval('#doc h2', (h) => h.id), 'h-0-Energy-$E=mc^2$');
});
