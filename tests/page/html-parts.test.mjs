// A long document's HTML is set a run of whole top-level blocks at a time:
// the parts end only where a top-level block does, and together they make the
// very document one assignment of the whole would.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser } from './harness.mjs';
import { openBrowserDoc } from './doc-helpers.mjs';

const shared = useBrowser();

// Blocks of every shape the renderers write: nesting, void and self-closing
// elements, attributes holding "/" and escaped "<", tables, lists, code.
const BLOCKS = [
  '<p>Words with <em><a href="https://x.org/a/">a link</a></em>, a break<br>and <code>&lt;tag&gt;</code>.</p>',
  '<ul>\n<li><input type="checkbox" disabled> task</li>\n<li><p>loose</p><ul><li>inner</li></ul></li>\n</ul>',
  '<table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table>',
  '<pre><code class="language-js">if (a &lt; b) { x = "&lt;/p&gt;"; }\n</code></pre>',
  '<blockquote><blockquote><p>deep</p></blockquote></blockquote>',
  '<hr />',
  '<p><img src="a.png" alt="a"/> image</p>',
];

const long = (count) => Array.from({ length: count }, (_, i) => BLOCKS[i % BLOCKS.length]).join('\n');

test('the parts of a long document\'s HTML each end a top-level block, and set as parts they make the same document with its elements counted', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x');
  const got = await page.evaluate(async (html) => {
    const { partEnd, setHtmlInParts } = await import('/src/js/html-parts.js');
    const parts = [];
    for (let from = 0; from < html.length;) {
      const to = partEnd(html, from);
      parts.push(html.slice(from, to));
      from = to;
    }
    // Each part parsed alone holds whole blocks: its blocks and the whole's agree.
    const whole = document.createElement('div');
    whole.innerHTML = html;
    const pieces = parts.map((part) => { const d = document.createElement('div'); d.innerHTML = part; return d.innerHTML; });
    const inParts = document.createElement('div');
    const ctx = { current: () => true };
    await setHtmlInParts(inParts, html, ctx);
    return {
      parts: parts.length,
      joined: parts.join('') === html,
      same: pieces.join('') === whole.innerHTML,
      set: inParts.innerHTML === whole.innerHTML,
      // Counted as they are set, so that weighing the document costs no walk of its elements.
      counted: ctx.elements === whole.getElementsByTagName('*').length,
    };
  }, long(12000));
  assert.ok(got.parts > 4, `${got.parts} parts`);
  assert.deepEqual({ joined: got.joined, same: got.same, set: got.set, counted: got.counted }, { joined: true, same: true, set: true, counted: true });
});

test('HTML the parts cannot read is set whole after the last part they could', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x');
  const ends = await page.evaluate(async (html) => {
    const { partEnd } = await import('/src/js/html-parts.js');
    return [partEnd(html, 0), html.length];
  }, `${'<p>x</p>'.repeat(10)}<!-- a comment -->${'<p>y</p>'.repeat(40000)}`);
  assert.equal(ends[0], ends[1], 'a comment ends the parts');
});
