// Table columns keep the author's alignment, and right-to-left blocks read
// right to left while code stays left to right, whichever renderer ran.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser } from './harness.mjs';
import { openBrowserDoc, openHostDoc } from './doc-helpers.mjs';

const shared = useBrowser();

const TABLE = '| plain | left | centre | right |\n|---|:--|:-:|--:|\n| a | b | c | d |\n';
// The table as the backend writes it (tests/fixtures/render/tables_and_tasks.html).
const BACKEND_TABLE = '<table>\n<thead>\n<tr>\n<th>plain</th>\n<th align="left">left</th>\n<th align="center">centre</th>\n'
  + '<th align="right">right</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>a</td>\n<td align="left">b</td>\n'
  + '<td align="center">c</td>\n<td align="right">d</td>\n</tr>\n</tbody>\n</table>\n';

const alignments = (page) => page.$$eval('#doc tr', (rows) => rows.map((r) => [...r.children].map((c) => getComputedStyle(c).textAlign)));
const WANT = [['start', 'left', 'center', 'right'], ['start', 'left', 'center', 'right']];

test('the author\'s column alignment wins over the style sheet, from either renderer', async () => {
  const backend = await openHostDoc(shared.browser, shared.server, TABLE, { answers: { render_md: BACKEND_TABLE } });
  assert.deepEqual(await alignments(backend.page), WANT);
  const builtIn = await openBrowserDoc(shared.browser, shared.server, TABLE);
  assert.deepEqual(await alignments(builtIn.page), WANT);
});

const MIXED = [
  'An English paragraph.',
  'هذه فقرة عربية مع كلمة English في وسطها.',
  '## عنوان عربي',
  '- English item\n- פריט בעברית',
  '| col | عمود |\n|---|---|\n| x | نص عربي |',
  '```js\n// تعليق عربي\nconst a = 1;\n```',
  'Inline `code` in English.',
].join('\n\n');

const directions = (page) => page.evaluate(() => {
  const dir = (el) => getComputedStyle(el).direction;
  const ps = document.querySelectorAll('#doc > p');
  const items = document.querySelectorAll('#doc li');
  const cells = document.querySelectorAll('#doc td');
  return {
    english: dir(ps[0]), arabic: dir(ps[1]), heading: dir(document.querySelector('#doc h2')),
    items: [dir(items[0]), dir(items[1])], cells: [dir(cells[0]), dir(cells[1])],
    code: [dir(document.querySelector('#doc .codeblock')), dir(document.querySelector('#doc pre'))],
    arabicAlign: getComputedStyle(cells[1]).textAlign,
  };
});

test('each right-to-left paragraph, item, heading and cell takes its own direction; code stays left to right', async () => {
  for (const open of [openBrowserDoc, openHostDoc]) {
    const { page } = await open(shared.browser, shared.server, MIXED);
    assert.deepEqual(await directions(page), {
      english: 'ltr', arabic: 'rtl', heading: 'rtl', items: ['ltr', 'rtl'], cells: ['ltr', 'rtl'],
      code: ['ltr', 'ltr'], arabicAlign: 'start',
    });
    // A right-to-left cell's start is its right edge.
    const edge = await page.$eval('#doc td:last-child', (td) => {
      const text = document.createRange();
      text.selectNodeContents(td);
      return Math.round(td.getBoundingClientRect().right - text.getBoundingClientRect().right);
    });
    assert.ok(edge < 20, `the Arabic cell's text sits at its right edge (${edge} px away)`);
  }
});

test('a document without right-to-left text gets no direction marks', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'Only English.\n\n- a\n- b\n');
  assert.equal(await page.$$eval('#doc [dir]', (els) => els.length), 0);
});
