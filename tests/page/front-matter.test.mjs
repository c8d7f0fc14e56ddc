// YAML front matter: a small table of keys and values at the top, never a
// heading and never in the contents, from either renderer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { useBrowser, ROOT } from './harness.mjs';
import { openBrowserDoc, openHostDoc } from './doc-helpers.mjs';

const shared = useBrowser();
const fixture = (ext) => readFile(join(ROOT, 'tests', 'fixtures', 'render', `front_matter.${ext}`), 'utf8');

test('the built-in renderer writes the backend\'s front matter table, byte for byte', async () => {
  const [md, backend] = await Promise.all([fixture('md'), fixture('html')]);
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x\n');
  const builtIn = await page.evaluate((src) => import('/src/js/pipeline.js').then((m) => m.toHtml(src)), md);
  const table = (html) => html.slice(0, html.indexOf('</table>\n') + 9);
  assert.equal(table(builtIn), table(backend));
  assert.ok(builtIn.includes('<h1>Body</h1>'));
});

const SKILL = '---\nname: pdf-tools\ndescription: "Fill & merge PDFs"\ntags: [pdf, forms]\n---\n\n## Usage\n\nText.\n';

test('front matter shows as a table, never as a heading or in the contents; only at the very start', async () => {
  for (const open of [openBrowserDoc, openHostDoc]) {
    const { page } = await open(shared.browser, shared.server, SKILL);
    const view = await page.evaluate(() => ({
      rows: [...document.querySelectorAll('#doc table.front-matter tr')].map((r) => [...r.children].map((c) => c.textContent)),
      first: document.querySelector('#doc').firstElementChild.className,
      headings: [...document.querySelectorAll('#doc h1, #doc h2, #doc h3')].map((h) => h.textContent),
      rules: document.querySelectorAll('#doc hr').length,
      toc: [...document.querySelectorAll('#toc a')].map((a) => a.textContent),
    }));
    assert.deepEqual(view, {
      rows: [['name', 'pdf-tools'], ['description', 'Fill & merge PDFs'], ['tags', '[pdf, forms]']],
      first: 'front-matter', headings: ['Usage'], rules: 0, toc: ['Usage'],
    });
  }
  // Further down the same lines are Markdown: a rule and a heading.
  const { page } = await openBrowserDoc(shared.browser, shared.server, `Intro.\n\n${SKILL}`);
  assert.equal(await page.$$eval('#doc table.front-matter', (t) => t.length), 0);
  assert.equal(await page.$$eval('#doc hr', (h) => h.length), 1);
});
