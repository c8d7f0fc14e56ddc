// Code blocks: line numbers, line and range copy, labels and classes, copy-all,
// the clipboard fallback and the wrap switch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, openBrowserDoc, copies, toastText, fence } from './doc-helpers.mjs';

const shared = useBrowser();

const lineButton = (block, line) => `.codeblock >> nth=${block} >> .ln[data-line="${line - 1}"]`;
const clickLine = (page, block, line, shift) => page.click(lineButton(block, line), shift ? { modifiers: ['Shift'] } : {});
const lastCopy = async (page) => (await copies(page)).at(-1);

test('a block has one line number per source line, after one trailing newline is dropped', async () => {
  // Each fence's code reaches the page with one newline added after its body.
  const cases = [
    { name: 'two lines', md: '```\na\nb\n```\n', lines: 2, copy: { 2: 'b' } },
    { name: 'one line and an empty one', md: '```\na\n\n```\n', lines: 2, copy: { 1: 'a', 2: '' } },
    { name: 'empty block', md: '```\n```\n', lines: 1, copy: { 1: '' } },
    { name: 'indented code', md: '    x\n    y\n    z\n', lines: 3, copy: { 3: 'z' } },
  ];
  const md = cases.map((c) => c.md).join('\npara\n\n');
  const { page, errors } = await openBrowserDoc(shared.browser, shared.server, md);
  const counts = await page.$$eval('.codeblock', (blocks) => blocks.map((b) => b.querySelectorAll('.gutter > button.ln').length));
  assert.deepEqual(counts, cases.map((c) => c.lines));
  for (const [i, c] of cases.entries()) {
    for (const [line, want] of Object.entries(c.copy)) {
      await clickLine(page, i, Number(line));
      assert.equal(await lastCopy(page), want, `${c.name}, line ${line}`);
    }
  }
  const first = await page.$eval('.codeblock .ln', (b) => ({ type: b.type, line: b.dataset.line, title: b.title, text: b.textContent }));
  assert.deepEqual(first, { type: 'button', line: '0', title: '点击复制第 1 行（Shift+点击可连选）', text: '1' });
  assert.deepEqual(errors, []);
});

test('Shift-click copies the range from the last clicked line, which then moves', async () => {
  const body = Array.from({ length: 9 }, (_, i) => `line ${i + 1}`).join('\n');
  const { page } = await openBrowserDoc(shared.browser, shared.server, fence('', body) + '\n' + fence('', 'other 1\nother 2\nother 3'));
  const lines = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => `line ${a + i}`).join('\n');
  await clickLine(page, 0, 3);
  assert.equal(await lastCopy(page), 'line 3');
  assert.equal(await toastText(page), '已复制第 3 行');

  await clickLine(page, 0, 7, true);
  assert.equal(await lastCopy(page), lines(3, 7));
  assert.equal(await toastText(page), '已复制第 3–7 行');

  await clickLine(page, 0, 5, true);
  assert.equal(await lastCopy(page), lines(5, 7), 'the anchor moved to 7');
  assert.equal(await toastText(page), '已复制第 5–7 行');

  await clickLine(page, 0, 5, true);
  assert.equal(await lastCopy(page), 'line 5', 'Shift on the anchor itself copies one line');
  assert.equal(await toastText(page), '已复制第 5 行');

  await clickLine(page, 1, 3, true);
  assert.equal(await lastCopy(page), 'other 3', 'an anchor in another block does not count');
  await clickLine(page, 1, 1, true);
  assert.equal(await lastCopy(page), 'other 1\nother 2\nother 3', 'the other block is now the anchor');

  // What reached the real clipboard is the same text.
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'other 1\nother 2\nother 3');
});

test('Shift-click as the very first click copies one line; a clicked number flashes for a moment', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, fence('', 'a\nb\nc\nd'));
  // Stop the page's clock so that only runFor moves it: on a loaded machine a
  // flash read after the click could already be over.
  await page.clock.install();
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await clickLine(page, 0, 4, true);
  assert.equal(await lastCopy(page), 'd');
  assert.equal(await toastText(page), '已复制第 4 行');
  await clickLine(page, 0, 2);
  const flashing = () => page.$eval(lineButton(0, 2), (b) => b.classList.contains('flash'));
  assert.equal(await flashing(), true);
  await page.clock.runFor(1000);
  assert.equal(await flashing(), false);
});

test('labels, code classes and highlighting follow the fence language', async () => {
  const md = [
    fence('YML', 'key: value'),
    fence('foolang', 'if <b>x</b> & "y"'),
    fence('', 'plain text'),
    fence('C++', 'int main() { return 0; }'),
    fence('mermaid', 'graph TD\n  Alpha-->Beta'),
  ].join('\n');
  const { page, errors } = await openBrowserDoc(shared.browser, shared.server, md);
  await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'), undefined, 15000);
  const blocks = await page.$$eval('.codeblock', (all) => all.map((b) => ({
    children: [...b.children].map((c) => `${c.tagName.toLowerCase()}.${c.className}`),
    label: b.querySelector('.lang')?.textContent ?? null,
    codeClass: b.querySelector('pre > code').getAttribute('class'),
    spans: b.querySelectorAll('pre > code span').length,
    text: b.querySelector('pre > code').textContent,
  })));
  assert.equal(blocks.length, 4, 'the mermaid fence is no code block');
  assert.deepEqual(blocks[0].children, ['span.lang', 'button.copy', 'div.gutter', 'pre.']);
  assert.deepEqual(blocks.map((b) => b.label), ['yml', 'foolang', null, 'c++']);
  assert.deepEqual(blocks.map((b) => b.codeClass), ['language-yml', 'language-foolang', 'language-', 'language-c++']);
  assert.ok(blocks[0].spans > 0, 'yml is highlighted as YAML');
  assert.ok(blocks[3].spans > 0, 'c++ is highlighted');
  assert.equal(blocks[1].spans, 0, 'an unknown language is shown escaped');
  assert.equal(blocks[1].text, 'if <b>x</b> & "y"');
  assert.deepEqual(blocks[2].children, ['button.copy', 'div.gutter', 'pre.']);
  const diagram = await page.$eval('#doc .mermaid', (m) => ({
    inBlock: !!m.closest('.codeblock'), gutter: !!m.querySelector('.gutter, .copy'), parent: m.parentElement.id,
  }));
  assert.deepEqual(diagram, { inBlock: false, gutter: false, parent: 'doc' });
  assert.deepEqual(errors, []);
});

test('a drawn diagram copies as its source, line by line, between the text around it', async () => {
  const md = ['Before.', '', fence('mermaid', 'graph TD\n  Alpha-->Beta\n  Beta-->Gamma'), 'After.'].join('\n');
  const { page } = await openBrowserDoc(shared.browser, shared.server, md);
  await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'), undefined, 15000);
  await page.click('#doc > p');
  await page.keyboard.press('Control+a');
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.keyboard.press('Control+c');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'Before.\n\ngraph TD\n  Alpha-->Beta\n  Beta-->Gamma\n\nAfter.');
});

test('two diagrams drawn at once, as the warm-up may overlap a drawing, are both drawn in their own shadow roots', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '# Empty\n');
  const drawn = await page.evaluate(async () => {
    await import('/src/js/libs.js').then((libs) => libs.need('mermaid'));
    const { drawDiagram, drawingOf } = await import('/src/js/diagram-draw.js');
    const boxes = ['graph TD\n  One-->Two', 'sequenceDiagram\n  Ann->>Ben: hi'].map((source) => {
      const box = document.createElement('div');
      box.className = 'mermaid';
      box.textContent = source;
      document.querySelector('#doc').append(box);
      return box;
    });
    await Promise.all(boxes.map((box) => drawDiagram(box, box.textContent)));
    return boxes.map((box) => {
      const svg = drawingOf(box);
      return { labels: [...svg.querySelectorAll('text, foreignObject')].map((e) => e.textContent).join(' '), tall: svg.getBoundingClientRect().height > 50, light: box.querySelectorAll('svg, style').length };
    });
  });
  assert.deepEqual(drawn.map((d) => [d.tall, d.light]), [[true, 0], [true, 0]]);
  assert.match(drawn[0].labels, /One.*Two|Two.*One/);
  assert.match(drawn[1].labels, /Ann/);
});

test('only the text and the language of a replaced block carry over', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x\n');
  const got = await page.evaluate(async () => {
    const { enhanceCode } = await import('/src/js/code.js');
    const doc = document.querySelector('#doc');
    doc.innerHTML = '<pre id="p" class="hljs" data-x="1"><code class="hljs foo language-Py3_x+y#.z-w bar" id="c">a\n</code></pre>'
      + '<pre><code class="xlanguage-js">b</code></pre>';
    enhanceCode();
    return [...doc.querySelectorAll('.codeblock')].map((b) => ({
      html: b.querySelector('pre').outerHTML.replace(/<span[^>]*>|<\/span>/g, ''),
      label: b.querySelector('.lang')?.textContent ?? null,
    }));
  });
  assert.deepEqual(got, [
    { html: '<pre><code class="language-py3_x+y#.z-w">a</code></pre>', label: 'py3_x+y#.z-w' },
    { html: '<pre><code class="language-">b</code></pre>', label: null },
  ]);
});

test('a <script> inside code is shown as text and never runs', async () => {
  const script = '<script>window.__ran = true</script><img src=x onerror="window.__ran = true">';
  const { page } = await openHostDoc(shared.browser, shared.server, [fence('html', script), fence('', script), fence('nolang', script)].join('\n'));
  const texts = await page.$$eval('.codeblock pre > code', (codes) => codes.map((c) => c.textContent));
  assert.deepEqual(texts, [script, script, script]);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#doc script, #doc img').length), 0);
  assert.equal(await page.evaluate(() => window.__ran), undefined);
});

test('copy-all copies the block with its line breaks and says so for 1200 ms, across a language change', async () => {
  const body = 'first  line\n\tsecond\n\nfourth';
  const { page } = await openBrowserDoc(shared.browser, shared.server, fence('python', body));
  await page.clock.install();
  // Stop the page's clock so that only runFor moves it.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.hover('.codeblock');
  await page.click('.codeblock .copy');
  assert.equal(await lastCopy(page), body);
  const label = () => page.$eval('.codeblock .copy', (b) => ({ text: b.textContent, busy: b.getAttribute('data-busy') }));
  assert.deepEqual(await label(), { text: '已复制', busy: '1' });
  assert.equal(await toastText(page), null, 'no notice for a whole-block copy');

  await page.evaluate(() => import('/src/js/i18n.js').then((m) => m.setLang('en')));
  assert.deepEqual(await label(), { text: '已复制', busy: '1' }, 'the language change leaves a busy button alone');
  await page.clock.runFor(1199);
  assert.deepEqual(await label(), { text: '已复制', busy: '1' });
  await page.clock.runFor(2);
  assert.deepEqual(await label(), { text: 'Copy', busy: null }, 'back to the copy text of the new language');
});

test('the clipboard fallback runs when the clipboard API refuses or is missing', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x\n');
  const got = await page.evaluate(async () => {
    const { copyText } = await import('/src/js/code.js');
    const seen = [];
    const exec = document.execCommand.bind(document);
    document.execCommand = (cmd) => {
      const area = document.activeElement;
      seen.push({ cmd, value: area.value, top: area.style.top, opacity: area.style.opacity, fixed: area.style.position });
      return exec(cmd);
    };
    navigator.clipboard.writeText = () => Promise.reject(new Error('denied'));
    await copyText('refused\ntext');
    Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
    await copyText('no api');
    return { seen, left: document.querySelectorAll('textarea').length };
  });
  assert.deepEqual(got.seen, [
    { cmd: 'copy', value: 'refused\ntext', top: '-1000px', opacity: '0', fixed: 'fixed' },
    { cmd: 'copy', value: 'no api', top: '-1000px', opacity: '0', fixed: 'fixed' },
  ]);
  assert.equal(got.left, 0, 'the textarea is removed again');
});

test('a line copied while find marks split the code is the plain source line', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, fence('js', 'let total = a + total;\nreturn total;'));
  await page.keyboard.press('Control+f');
  await page.keyboard.type('total');
  await waitInPage(page, () => document.querySelectorAll('#doc mark.find-hit').length === 3);
  await clickLine(page, 0, 1);
  assert.equal(await lastCopy(page), 'let total = a + total;');
});

test('wrapping hides the gutters, is remembered, and copy-all still copies the source lines', async () => {
  const long = 'x'.repeat(400);
  const { page, context } = await openBrowserDoc(shared.browser, shared.server, fence('', `${long}\nshort`));
  const look = () => page.evaluate(() => ({
    wrap: document.body.classList.contains('wrap-code'),
    gutter: getComputedStyle(document.querySelector('.gutter')).display,
    on: document.querySelector('#btn-wrap').classList.contains('on'),
    pressed: document.querySelector('#btn-wrap').getAttribute('aria-pressed'),
    stored: localStorage.getItem('tl-wrap'),
    scrolls: document.querySelector('.codeblock pre').scrollWidth > document.querySelector('.codeblock pre').clientWidth,
  }));
  assert.deepEqual(await look(), { wrap: false, gutter: 'block', on: false, pressed: 'false', stored: null, scrolls: true });
  await page.click('#btn-wrap');
  assert.deepEqual(await look(), { wrap: true, gutter: 'none', on: true, pressed: 'true', stored: '1', scrolls: false });
  await page.hover('.codeblock');
  await page.click('.codeblock .copy');
  assert.equal(await lastCopy(page), `${long}\nshort`);

  const again = await context.newPage();
  await again.goto(`${shared.server.url}/src/index.html`);
  await waitInPage(again, () => document.body.classList.contains('wrap-code') && document.querySelector('#btn-wrap').classList.contains('on'));
  await again.close();

  await page.click('#btn-wrap');
  assert.deepEqual(await look(), { wrap: false, gutter: 'block', on: false, pressed: 'false', stored: '0', scrolls: true });
});

test('a stored wrap setting other than "1" means no wrapping', async () => {
  const { page } = await shared.open({ storage: { 'tl-wrap': 'true' } });
  await waitInPage(page, () => document.querySelector('#btn-wrap').getAttribute('aria-pressed') === 'false');
  assert.equal(await page.evaluate(() => document.body.classList.contains('wrap-code')), false);
});

test('gutter numbers and code lines share the 22 px line height', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, fence('js', Array.from({ length: 40 }, (_, i) => `call(${i});`).join('\n')));
  const got = await page.evaluate(() => {
    const block = document.querySelector('.codeblock');
    const buttons = block.querySelectorAll('.ln');
    const code = block.querySelector('pre > code');
    const range = document.createRange();
    const text = code.textContent;
    // The top of line 40 in the code, through a range on its first character.
    const at = text.lastIndexOf('\n') + 1;
    let node = code.firstChild; let off = at;
    const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) { if (off < n.data.length) { node = n; break; } off -= n.data.length; }
    range.setStart(node, off); range.setEnd(node, off + 1);
    return {
      buttonTop: buttons[39].getBoundingClientRect().top,
      lineTop: range.getBoundingClientRect().top,
      heights: [...new Set([...buttons].map((b) => b.getBoundingClientRect().height))],
    };
  });
  assert.deepEqual(got.heights, [22]);
  assert.ok(Math.abs(got.buttonTop - got.lineTop) < 5, `line 40 at ${got.lineTop}, its number at ${got.buttonTop}`);
});
