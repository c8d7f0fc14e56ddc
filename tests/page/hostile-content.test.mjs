// Content written to harm the reader: a diagram that asks for an endless
// layout, one that smuggles markup through a formula label, a diagram's
// links, and formulas too large to typeset in one go.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, rerender, fence } from './doc-helpers.mjs';

const shared = useBrowser();

const drawnOrGivenUp = () => {
  const box = document.querySelector('#doc .mermaid');
  return box && (box.shadowRoot?.querySelector('svg') || box.dataset.processed || box.classList.contains('diagram-too-big'));
};

test('a gantt chart with a tick every millisecond over three years finishes, and the page stays usable', async () => {
  const gantt = 'gantt\n  dateFormat x\n  axisFormat %L\n  tickInterval 1millisecond\n  section S\n  T1 :t1, 0, 100000000000';
  const { page, errors } = await openHostDoc(shared.browser, shared.server, '# g\n\n' + fence('mermaid', gantt) + '\nafter\n');
  await waitInPage(page, drawnOrGivenUp, undefined, 20000);
  assert.equal(await page.evaluate(() => 1 + 1), 2);
  assert.deepEqual(errors, []);
});

test('markup in a sequence label beside a formula never reaches the page, not even for a moment', async () => {
  const seq = 'sequenceDiagram\n  Alice->>Bob: $$x$$ <meta http-equiv="refresh" content="0,url=about:blank"><img src=x onerror=alert(1)>';
  const reader = await openHostDoc(shared.browser, shared.server, '# a\n');
  const { page, errors } = reader;
  // The library measured such a label in a hidden element of its own and
  // removed it again: watch every element that enters the page, the shadow
  // roots diagrams are drawn in included.
  await page.evaluate(() => {
    window.__injected = [];
    window.__watchedRoots = 0;
    const watcher = new MutationObserver((records) => {
      for (const r of records) {
        for (const n of r.addedNodes) {
          if (n.nodeType !== 1) continue;
          if (n.matches('meta, [onerror]') || n.querySelector('meta, [onerror]')) window.__injected.push(n.outerHTML);
        }
      }
    });
    watcher.observe(document.body, { childList: true, subtree: true });
    const attach = Element.prototype.attachShadow;
    Element.prototype.attachShadow = function attachShadow(init) {
      const root = attach.call(this, init);
      watcher.observe(root, { childList: true, subtree: true });
      window.__watchedRoots += 1;
      return root;
    };
  });
  await rerender(reader, fence('mermaid', seq));
  await waitInPage(page, drawnOrGivenUp, undefined, 20000);
  assert.deepEqual(await page.evaluate(() => window.__injected), []);
  assert.ok(await page.evaluate(() => window.__watchedRoots > 0), 'the drawing was watched too');
  assert.deepEqual(errors, []);
});

test("a diagram's link is followed by the page's own rule: out through the host, never by the engine", async () => {
  const graph = 'graph TD\n  A[Site]-->B[Doc]\n  click A href "https://example.com/x"\n  click B href "other.md"';
  const { page, errors } = await openHostDoc(shared.browser, shared.server, fence('mermaid', graph));
  await waitInPage(page, () => document.querySelector('#doc .mermaid').shadowRoot?.querySelectorAll('svg a').length === 2, undefined, 20000);
  await page.evaluate(() => {
    window.__stayed = true;
    window.__prevented = [];
    window.addEventListener('click', (e) => window.__prevented.push(e.defaultPrevented));
    window.__hostCalls.length = 0;
  });
  await page.click('#doc .mermaid svg a >> nth=0');
  await page.click('#doc .mermaid svg a >> nth=1');
  const seen = await page.evaluate(() => ({
    stayed: window.__stayed === true,
    prevented: window.__prevented,
    calls: window.__hostCalls.filter((c) => ['open_external', 'read_md'].includes(c.cmd)).map((c) => [c.cmd, c.args]),
  }));
  assert.deepEqual(seen, {
    stayed: true,
    prevented: [true, true],
    calls: [['open_external', { url: 'https://example.com/x' }], ['read_md', { path: '/docs/other.md' }]],
  });
  // Reached by the keyboard, inside the drawing's shadow root, Enter follows
  // the link too rather than opening the diagram in the viewer.
  await page.evaluate(() => { window.__hostCalls.length = 0; });
  await page.focus('#doc .mermaid svg a >> nth=0');
  await page.keyboard.press('Enter');
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'open_external'));
  assert.deepEqual(await page.evaluate(() => ({
    calls: window.__hostCalls.filter((c) => c.cmd === 'open_external').map((c) => c.args.url),
    viewer: !document.querySelector('#imgview').hidden,
  })), { calls: ['https://example.com/x'], viewer: false });
  assert.deepEqual(errors, []);
});

test('a formula too long to typeset, and formulas past a paragraph\'s share of 200, stay as written with a note', async () => {
  const long = '$$' + '\\frac{a}{b}'.repeat(2000) + '$$';
  const many = Array.from({ length: 300 }, (_, i) => `$x^{${i}}$`).join(' ');
  const { page, errors } = await openHostDoc(shared.browser, shared.server, `${long}\n\n${many}\n\n$y$\n`);
  await waitInPage(page, () => document.querySelectorAll('#doc .katex').length >= 201, undefined, 20000);
  const seen = await page.evaluate(() => {
    const [first, second, third] = document.querySelectorAll('#doc > p');
    return {
      longKept: first.querySelector('.math-untypeset').textContent.length,
      longNote: first.querySelector('.math-notice').textContent,
      typesetInMany: second.querySelectorAll('.katex').length,
      untypesetInMany: second.querySelectorAll('.math-untypeset').length,
      notesInMany: second.querySelectorAll('.math-notice').length,
      next: third.querySelectorAll('.katex').length,
    };
  });
  assert.deepEqual(seen, {
    longKept: 4 + 2000 * 11, longNote: '（公式过长，未排版）',
    typesetInMany: 200, untypesetInMany: 100, notesInMany: 1, next: 1,
  });
  assert.deepEqual(errors, []);
});

test('quotes nested 40 deep leave their innermost text the width of the eighth', async () => {
  // 40 quotes of 35 px each left the text no width: a character a line.
  const { page } = await openHostDoc(shared.browser, shared.server, `${'> '.repeat(40)}deep words here\n`);
  const widths = await page.evaluate(() => {
    const p = document.querySelector('#doc blockquote p');
    const eighth = [...document.querySelectorAll('#doc blockquote')][7];
    return { text: p.getBoundingClientRect().width, eighth: eighth.getBoundingClientRect().width, doc: document.querySelector('#doc').clientWidth };
  });
  assert.ok(widths.text > widths.doc / 2, `the innermost text is ${widths.text} px wide in a ${widths.doc} px document`);
  assert.ok(widths.text >= widths.eighth - 80, `${widths.text} px inside an eighth quote of ${widths.eighth} px`);
});
