// Long documents: the code beyond the top is highlighted after the render, and
// the blocks beyond the first screens are shown a slice at a time. Whatever
// reaches further (find, print, a copy, a restored position) must see it all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, rerender, copies, fence } from './doc-helpers.mjs';

const shared = useBrowser();
const open = (md, options) => openBrowserDoc(shared.browser, shared.server, md, options);

// Far more code than the render highlights itself, and far more than a screen.
function longCode(tag, blocks = 60) {
  const body = (i) => Array.from({ length: 12 }, (_, n) => `const ${tag}_${i}_${n} = compute(${n}, "line ${n} of block ${i}");`).join('\n');
  return Array.from({ length: blocks }, (_, i) => `## Part ${i}\n\nSome words about part ${i}.\n\n${fence('js', body(i))}`).join('\n');
}

// Renders md again and answers at once, before any background slice has run:
// what the render itself leaves behind, whatever the machine's speed. `after`
// runs synchronously (an import would let slices run) with the modules at hand.
// It is written into the evaluated text, as the page's policy allows no eval.
const renderNow = (page, md, after = () => null) => page.evaluate(`(async (text) => {
  const names = ['state', 'pipeline', 'code', 'find', 'toc', 'reveal', 'tasks', 'doc-blocks'];
  const mods = Object.fromEntries(await Promise.all(names.map(async (n) => [n, await import('/src/js/' + n + '.js')])));
  mods.state.state.src = text;
  await mods.pipeline.render();
  return (${after})(mods);
})(${JSON.stringify(md)})`);

// Blocks of unlike heights, so that the expected heights of blocks not shown
// yet are off and the view must be held steady while they arrive.
function unevenBlocks(count, tag = 'b') {
  return Array.from({ length: count }, (_, i) => (i % 7 === 0
    ? fence('js', Array.from({ length: (i % 5) + 1 }, (_, n) => `let ${tag}${i}_${n} = ${n};`).join('\n'))
    : `Block ${tag}${i}: ${'word '.repeat((i * 13) % 60 + 1)}`)).join('\n\n');
}

// Waits, within the page, until every block of the last render is shown. The
// background slices of a document of thousands of blocks took over 15 s on a
// machine loaded twelve times over; the deadline only bounds a hang.
async function allShown(page, timeout = 60000) {
  await page.evaluate(async () => { window.__reveal = await import('/src/js/reveal.js'); });
  await waitInPage(page, () => window.__reveal.allRevealed(), undefined, timeout);
}

// Where the top of the element matching selector is in the view, or null.
const topOf = (page, selector) => page.evaluate((sel) => {
  const r = document.querySelector(sel).getBoundingClientRect();
  return r.height > 0 ? r.top : null;
}, selector);

const plainBlocks = (page) => page.$$eval('#doc .codeblock code', (codes) => codes.filter((c) => !c.querySelector('span')).length);
// Code is built as its block is shown, and owes its colours from then: every
// block shown first, then the highlighting done.
async function settled(page) {
  await allShown(page);
  await page.evaluate(() => import('/src/js/code.js').then((C) => C.highlightingDone()));
}

test('long code is built as its part is shown and highlighted after the render; it copies exact lines before that', async () => {
  const { page } = await open('x');
  // A line of a block far down, copied before its highlighting: the source line.
  const seen = await renderNow(page, longCode('a'), ({ code: C, reveal: R }) => {
    const builtWithRender = document.querySelectorAll('#doc .codeblock').length;
    R.revealAll();
    const blocks = document.querySelectorAll('#doc .codeblock');
    const last = blocks[blocks.length - 1];
    const wasPlain = !last.querySelector('code span') && Boolean(blocks[0].querySelector('code span'));
    C.copyLine(last, 3, false);
    return { builtWithRender, built: blocks.length, wasPlain, lines: last.querySelectorAll('.gutter .ln').length };
  });
  assert.ok(seen.builtWithRender > 0 && seen.builtWithRender < 60, `${seen.builtWithRender} blocks built with the render`);
  assert.deepEqual([seen.built, seen.lines], [60, 12], 'shown, every block is built with its line numbers');
  await waitInPage(page, () => window.__copied.length > 0);
  assert.equal((await copies(page)).at(-1), 'const a_59_3 = compute(3, "line 3 of block 59");');
  assert.ok(seen.wasPlain, 'the first block is highlighted with the render, the last still plain');

  await settled(page);
  assert.equal(await plainBlocks(page), 0, 'every block ends highlighted');
  const gutters = await page.$$eval('#doc .codeblock .gutter', (all) => all.every((g) => g.children.length === 12));
  assert.ok(gutters, 'every block has its line numbers');
});

test('a find during the highlighting keeps its hits in code not coloured yet; that code is coloured once the find closes', async () => {
  const { page } = await open('x');
  // Every block built, the last ones still plain: a find builds only the
  // blocks it has hits in, and one built now would be coloured at once.
  await renderNow(page, longCode('a'), ({ find, reveal }) => { reveal.revealAll(); find.runFind('a_59_3 '); });
  assert.equal(await page.textContent('#find-count'), '1/1');
  await settled(page);
  const held = await page.evaluate(() => {
    const blocks = document.querySelectorAll('#doc .codeblock');
    const last = blocks[blocks.length - 1];
    return { mark: last.querySelector('mark.find-hit')?.textContent, plain: !last.querySelector('code span') };
  });
  assert.deepEqual(held, { mark: 'a_59_3 ', plain: true }, 'the hit stays marked; its block waits');
  assert.equal(await plainBlocks(page), 1, 'every other block is coloured');
  await page.evaluate(() => import('/src/js/find.js').then((F) => F.closeFind()));
  await waitInPage(page, () => [...document.querySelectorAll('#doc .codeblock code')].every((c) => c.querySelector('span')));
  const text = await page.$$eval('#doc .codeblock code', (codes) => codes.at(-1).textContent.split('\n')[3]);
  assert.equal(text, 'const a_59_3 = compute(3, "line 3 of block 59");');
});

test('a new render drops the highlighting still owed to the old document', async () => {
  const { page } = await open(longCode('a'));
  await rerender({ page }, longCode('b'));
  await settled(page);
  const texts = await page.$$eval('#doc .codeblock code', (codes) => codes.map((c) => c.textContent));
  assert.equal(texts.length, 60);
  assert.ok(texts.every((t) => t.startsWith('const b_')), 'no old code written into the new document');
  assert.equal(await plainBlocks(page), 0);
});

// A render of a very long document hands the thread back after its answer
// and after setting it; a newer render started at either point wins whole.
for (const turns of [1, 2]) {
  test(`a newer render started ${turns} task(s) into a very long one replaces it cleanly`, async () => {
    const { page } = await open('x');
    const result = await page.evaluate(async (waitTurns) => {
      const [S, P, T] = await Promise.all(['state', 'pipeline', 'tasks'].map((n) => import(`/src/js/${n}.js`)));
      S.state.src = 'word '.repeat(900000);
      const first = P.render();
      for (let i = 0; i < waitTurns; i++) await T.nextTask();
      S.state.src = '## Small\n\n```js\nlet a = 1;\nlet b = 2;\n```\n';
      await Promise.all([first, P.render()]);
      const doc = document.querySelector('#doc');
      return {
        text: doc.textContent.length,
        gutters: doc.querySelectorAll('.gutter').length,
        lines: doc.querySelectorAll('.gutter > *').length,
        classes: doc.className,
        toc: [...document.querySelectorAll('#toc a')].map((a) => a.textContent),
      };
    }, turns);
    assert.ok(result.text < 100, `the small document is shown, ${result.text} characters`);
    assert.deepEqual([result.gutters, result.lines, result.classes], [1, 2, '']);
    assert.deepEqual(result.toc, ['Small']);
  });
}

test('blocks beyond the first screens are shown in the background; find, anchors and print reach them at once', async () => {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i} ${i === 2999 ? 'needle' : 'hay'}.`).join('\n\n');
  const { page } = await open('x');
  const hidden = await renderNow(page, paragraphs, () => document.querySelectorAll('#doc.partial > :not(.shown)').length);
  assert.ok(hidden > 0, 'the end of the document is not laid out with the render');

  // Print shows every block, whatever the screen has come to; those kept out
  // of #doc join it for the print.
  await page.evaluate(async () => {
    window.__blocks = await import('/src/js/doc-blocks.js');
    window.dispatchEvent(new Event('beforeprint'));
  });
  await page.emulateMedia({ media: 'print' });
  assert.deepEqual(await page.evaluate(() => {
    const last = window.__blocks.docBlocks().at(-1);
    return { inDoc: last.parentNode === document.querySelector('#doc'), display: getComputedStyle(last).display };
  }), { inDoc: true, display: 'block' });
  await page.emulateMedia({ media: 'screen' });
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));

  // Find scrolls to a hit in a block not shown yet.
  await renderNow(page, paragraphs, ({ find, 'doc-blocks': blocks }) => {
    if (blocks.docBlocks().at(-1).classList.contains('shown')) throw new Error('already shown');
    find.runFind('needle');
  });
  await waitInPage(page, () => {
    const mark = document.querySelector('mark.find-hit');
    const r = mark && mark.getBoundingClientRect();
    return r && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight;
  });
  assert.equal(await page.textContent('#find-count'), '1/1');

  // The background work ends with every block shown once; in a document this
  // long, those far from the view are put away again.
  await allShown(page);
  const end = await page.evaluate(() => {
    const all = [...document.querySelectorAll('#doc > *')];
    return {
      shown: all.filter((el) => !el.classList.contains('gap') && el.getClientRects().length > 0).length,
      gaps: all.filter((el) => el.classList.contains('gap')).length,
      paragraphs: window.__blocks.docBlocks().filter((el) => el.localName === 'p').length,
    };
  });
  assert.equal(end.paragraphs, 3000, 'every paragraph stays in the document');
  assert.ok(end.shown > 0 && end.shown < 300 && end.gaps > 0, `${end.shown} blocks laid out, ${end.gaps} gaps`);
});

test('a background slice takes fewer blocks when they hold much text, as the engine lays out a long unbroken run slowly', async () => {
  // A block of 8,000 "(" took the webview over 70 ms to lay out: sixteen in a
  // slice held the page for more than a second.
  const md = Array.from({ length: 60 }, (_, i) => `${i} ${'('.repeat(8000)}`).join('\n\n');
  const { page } = await open('x');
  await renderNow(page, md, () => {
    window.__slices = [];
    const doc = document.querySelector('#doc');
    new MutationObserver((changes) => {
      const shown = changes.filter((c) => c.target.parentElement === doc && c.target.classList.contains('shown')
        && !(c.oldValue || '').split(' ').includes('shown')).length;
      if (shown) window.__slices.push(shown);
    }).observe(doc, { subtree: true, attributes: true, attributeFilter: ['class'], attributeOldValue: true });
  });
  await allShown(page);
  const slices = await page.evaluate(() => window.__slices);
  assert.ok(slices.length > 1 && slices[0] <= 2, `blocks shown a slice: ${slices.join(' ')}`);
});

// The shown blocks, how far the page reaches, and whether the background is done.
const layoutNow = (page) => page.evaluate(() => ({
  shown: [...document.querySelectorAll('#doc > :not(.gap)')].filter((b) => b.getClientRects().length > 0).length,
  span: document.documentElement.scrollHeight,
  done: window.__reveal.allRevealed(),
}));

// Shows every block at once, measures the page, and lets the blocks fold again.
const wholeSpan = (page) => page.evaluate(() => {
  window.__reveal.revealAll();
  return document.documentElement.scrollHeight;
});

test('a very long document keeps only the blocks near the view laid out, at its true length, with the reader\'s place and selection kept', async () => {
  const { page } = await open('x', { viewport: { width: 1000, height: 700 } });
  await page.addStyleTag({ content: '* { overflow-anchor: none !important; }' });
  await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
  await renderNow(page, unevenBlocks(3000, 'f'), ({ 'doc-blocks': blocks }) => {
    // Kept: a long document keeps its blocks not shown out of #doc.
    window.__firstP = blocks.docBlocks().find((b) => b.localName === 'p');
  });
  await allShown(page);
  const folded = await layoutNow(page);
  assert.ok(folded.shown < 300, `${folded.shown} of 3000 blocks stay laid out`);
  const whole = await wholeSpan(page);
  assert.ok(Math.abs(folded.span - whole) <= whole * 0.002, `the folded page is ${folded.span} px long, laid out whole ${whole} px`);
  await waitInPage(page, () => [...document.querySelectorAll('#doc > :not(.gap)')].filter((b) => b.getClientRects().length > 0).length < 300, undefined, 15000);

  // The reader scrolls far down and selects across two blocks there; the
  // blocks near the top are folded meanwhile, and nothing in view moves.
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight * 0.6));
  // Two paragraphs in a row, laid out in the view, kept as window.__pair.
  await waitInPage(page, () => {
    window.__pair = [...document.querySelectorAll('#doc > p')].find((p) => {
      const r = p.getBoundingClientRect();
      const next = p.nextElementSibling;
      return r.height > 0 && r.top > innerHeight / 4 && r.top < innerHeight / 2
        && next?.localName === 'p' && next.getClientRects().length > 0;
    });
    return Boolean(window.__pair);
  });
  const picked = await page.evaluate(() => {
    const first = window.__pair;
    const second = first.nextElementSibling;
    first.id = 'held-in-view';
    const range = document.createRange();
    range.setStart(first.firstChild, 0);
    range.setEnd(second.firstChild, 1);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    // A line number in view takes the focus, as a click leaves it.
    const code = [...document.querySelectorAll('#doc > .codeblock')].find((b) => b.getBoundingClientRect().top > 0);
    code.id = 'focused-code';
    window.__code = code;
    code.querySelector('.ln').focus();
    return { top: first.getBoundingClientRect().top, text: getSelection().toString() };
  });
  await waitInPage(page, () => window.__firstP.getClientRects().length === 0, undefined, 15000);
  assert.ok(Math.abs(await topOf(page, '#held-in-view') - picked.top) < 2, 'the block in view stayed where it was');

  // Back at the top, the blocks the selection spans stay laid out, so the
  // selection is whole and copies as selected at once.
  await page.evaluate(() => window.scrollTo(0, 0));
  await waitInPage(page, () => window.__firstP.getClientRects().length > 0);
  await page.waitForTimeout(1500);
  const copied = await page.evaluate(() => {
    const laidOut = window.__pair.getClientRects().length > 0;
    let text = null;
    document.addEventListener('copy', () => { text = getSelection().toString(); }, { once: true });
    document.execCommand('copy');
    return { laidOut, text };
  });
  assert.deepEqual(copied, { laidOut: true, text: picked.text });
  await page.evaluate(() => getSelection().removeAllRanges());
  await waitInPage(page, () => window.__pair.getClientRects().length === 0, undefined, 15000);

  // The block with the focus stays laid out, so the focus stays where it was;
  // let go, it folds too.
  assert.ok(await page.evaluate(() => document.activeElement.closest('#focused-code') !== null), 'the focus stays');
  await page.evaluate(() => document.activeElement.blur());
  await waitInPage(page, () => window.__code.getClientRects().length === 0, undefined, 15000);

  // A narrower window measures the folded blocks again: the page's length
  // stays true.
  await page.setViewportSize({ width: 640, height: 700 });
  await waitInPage(page, () => !window.__reveal.allRevealed(), undefined, 5000).catch(() => {});
  await allShown(page);
  const narrow = await layoutNow(page);
  const narrowWhole = await wholeSpan(page);
  assert.ok(narrowWhole > whole * 1.1, 'the narrower page is longer');
  assert.ok(Math.abs(narrow.span - narrowWhole) <= narrowWhole * 0.002, `narrower, the folded page is ${narrow.span} px long, laid out whole ${narrowWhole} px`);
});

test('formulas of a long document are typeset as their blocks are shown; headings, find and print have them at once', async () => {
  // Each paragraph holds one formula; find searches inside one.
  const md = Array.from({ length: 900 }, (_, i) => (i === 850
    ? `## Far heading $h^{${i}}$`
    : `Paragraph ${i}: the value $v_{${i}}$ here.`)).join('\n\n');
  const { page } = await open('x');
  await page.evaluate(() => import('/src/js/libs.js').then((libs) => libs.need('katex')));
  const typeset = (sel) => page.$$eval(sel, (els) => els.map((el) => Boolean(el.querySelector('.katex'))));

  const right = await renderNow(page, md, () => {
    const blocks = document.querySelectorAll('#doc > p');
    return {
      first: Boolean(blocks[0].querySelector('.katex')),
      far: Boolean(blocks[880].querySelector('.katex')),
      farShown: blocks[880].classList.contains('shown'),
      heading: Boolean(document.querySelector('#doc > h2 .katex')),
      tocEntry: document.querySelector('#toc a')?.textContent ?? '',
    };
  });
  assert.deepEqual({ ...right, tocEntry: right.tocEntry.includes('$') }, {
    first: true, far: false, farShown: false, heading: true, tocEntry: false,
  });

  // A find before the background work reaches the end marks typeset text,
  // never the source of a formula still to be typeset.
  await renderNow(page, md, ({ find }) => find.runFind('v_{89'));
  await allShown(page);
  const all = await typeset('#doc > p');
  assert.equal(all.filter(Boolean).length, all.length, 'every paragraph has its formula typeset');
  assert.equal(await page.$$eval('#doc > p', (ps) => ps.filter((p) => p.querySelector('.math-inline:not(:has(> .katex))')).length), 0);

  // Print shows every block with its formula, whatever the background work has reached.
  await renderNow(page, md, () => null);
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  const printed = await typeset('#doc > p');
  assert.equal(printed.filter(Boolean).length, printed.length);
});

test('a long document is shown before its diagrams past the first blocks are drawn; they follow in place, the view held', async () => {
  const md = Array.from({ length: 900 }, (_, i) => {
    if (i === 3 || i === 700) return fence('mermaid', `graph TD\n  Near${i}-->Far${i}`);
    return `Paragraph ${i}: ${'word '.repeat((i * 7) % 30 + 1)}`;
  }).join('\n\n');
  const { page } = await open('x');
  // As in the webview, which has no scroll anchoring of its own.
  await page.addStyleTag({ content: '* { overflow-anchor: none !important; }' });
  const right = await renderNow(page, md, ({ reveal }) => {
    const [early, late] = document.querySelectorAll('#doc .mermaid');
    // The reader looks at a paragraph below the late diagram before it is drawn.
    const below = [...document.querySelectorAll('#doc > p')].find((p) => p.textContent.startsWith('Paragraph 702:'));
    reveal.revealThrough(below);
    below.id = 'below';
    document.documentElement.style.scrollBehavior = 'auto';
    below.scrollIntoView({ block: 'start' });
    const top = below.getBoundingClientRect().top;
    return { early: Boolean(early.shadowRoot?.querySelector('svg')), late: Boolean(late.shadowRoot?.querySelector('svg')), top };
  });
  const before = right.top;
  delete right.top;
  assert.deepEqual(right, { early: true, late: false });
  await waitInPage(page, () => [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length === 2, undefined, 30000);
  const after = await topOf(page, '#below');
  assert.ok(Math.abs(after - before) <= 1, `the paragraph in view moved from ${before} to ${after}`);
  assert.equal(await page.$$eval('.doc-next', (els) => els.length), 0, 'no copy is left behind');
});

test('a diagram far below the first screen waits for the reader to come near it, or for a print', async () => {
  const md = (tag) => Array.from({ length: 900 }, (_, i) => (i === 800
    ? fence('mermaid', `graph TD\n  ${tag}A-->${tag}B`)
    : `Paragraph ${i}: ${'word '.repeat((i * 7) % 30 + 1)}`)).join('\n\n');
  const drawn = (page) => page.$$eval('#doc .mermaid svg', (all) => all.length);

  const { page } = await open(md('Scroll'));
  await allShown(page);
  // Two frames: whatever the view's observers saw is queued by then.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await drawn(page), 0, 'not drawn while the reader is at the top');
  assert.equal(await page.evaluate(() => typeof window.mermaid), 'undefined', 'its library is not even loaded');
  await page.evaluate(() => {
    document.documentElement.style.scrollBehavior = 'auto';
    document.querySelector('#doc .mermaid').scrollIntoView({ block: 'center' });
  });
  await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'), undefined, 30000);

  const other = await open(md('Print'));
  await other.page.evaluate(() => { window.__printedWith = null; window.print = () => { window.__printedWith = [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length; }; });
  await other.page.click('#btn-print');
  await waitInPage(other.page, () => window.__printedWith !== null, undefined, 30000);
  assert.equal(await other.page.evaluate(() => window.__printedWith), 1, 'printed with the diagram drawn');
});

test('the contents entry of a heading far ahead shows only the blocks around it, and the heading stays put as the rest arrives', async () => {
  const blocks = unevenBlocks(1000);
  const { page } = await open('x', { viewport: { width: 1200, height: 700 } });
  for (const behavior of ['auto', 'smooth']) {
    await page.evaluate((b) => {
      window.scrollTo({ top: 0, behavior: 'instant' });
      document.documentElement.style.scrollBehavior = b;
    }, behavior);
    const at = await renderNow(page, `## Start\n\n${blocks}\n\n## Midway\n\n${blocks}\n\n## Far away\n\n${blocks}`, ({ toc, reveal, 'doc-blocks': docBlocks }) => {
      // Kept: a long document keeps its blocks not shown out of #doc.
      const far = docBlocks.docBlocks().filter((b) => b.localName === 'h2').at(-1);
      window.__far = far;
      const later = !far.classList.contains('shown');
      const span = document.documentElement.scrollHeight;
      const last = document.querySelector('#toc li:last-child a');
      // With the view at the heading and the headings before it still in
      // gaps, the contents follow the view, not only what is shown.
      reveal.revealThrough(far);
      far.scrollIntoView({ behavior: 'instant', block: 'start' });
      toc.updateActive();
      const activeAmidGaps = last.classList.contains('active') && document.querySelectorAll('#doc > .gap').length > 0;
      window.scrollTo({ top: 0, behavior: 'instant' });
      last.click();
      return { later, span, activeAmidGaps, shown: document.querySelectorAll('#doc > .shown').length, total: docBlocks.docBlocks().length };
    });
    assert.equal(at.activeAmidGaps, true, 'the entry of the heading in view is active while gaps remain above it');
    assert.ok(at.later, `${behavior}: the heading was not shown yet when its entry was clicked`);
    assert.ok(at.shown < at.total / 4, `${behavior}: only the blocks around the heading are shown (${at.shown} of ${at.total})`);
    await waitInPage(page, () => {
      const r = window.__far.getBoundingClientRect();
      return r.height > 0 && Math.abs(r.top - 72) < 2;
    });
    await waitInPage(page, () => document.querySelector('#toc li:last-child a').classList.contains('active'));
    await allShown(page);
    const top = await page.evaluate(() => window.__far.getBoundingClientRect().top);
    assert.ok(Math.abs(top - 72) < 2, `${behavior}: the heading stayed under the header while the blocks above it arrived (at ${top})`);
    const span = await page.evaluate(() => document.documentElement.scrollHeight);
    assert.ok(at.span > span / 2 && at.span < span * 2, `${behavior}: the page spans the whole document from the start (${at.span} of ${span} px)`);
  }
});

test('a scroll into a part not shown yet shows what is there, and keeps it in view as the rest arrives', async () => {
  const { page } = await open('x', { viewport: { width: 1000, height: 700 } });
  await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
  await renderNow(page, unevenBlocks(3000), () => window.scrollTo(0, document.documentElement.scrollHeight * 0.6));
  const reached = await waitInPage(page, () => {
    const el = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    const block = el && el.closest('#doc > *');
    return block && !block.classList.contains('gap') && block.classList.contains('shown') ? block.textContent.slice(0, 20) : null;
  }).then((handle) => handle.jsonValue());
  assert.ok(reached, 'a block, not a gap, fills the middle of the view');
  const mark = await page.evaluate(() => {
    const el = document.elementFromPoint(innerWidth / 2, innerHeight / 2).closest('#doc > *');
    el.id = 'held-in-view';
    return el.getBoundingClientRect().top;
  });
  await allShown(page);
  const top = await topOf(page, '#held-in-view');
  assert.ok(Math.abs(top - mark) < 2, `the block in view stayed where it was (${mark} → ${top})`);
});

test('a theme change keeps the reading position of a long document', async () => {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i}.`).join('\n\n');
  const { page } = await open(paragraphs);
  // The reader's place is a pixel only once nothing above it is still to come.
  await allShown(page);
  await page.evaluate(() => import('/src/js/pipeline.js').then((P) => P.jumpTo(20000)));
  await waitInPage(page, () => window.scrollY === 20000);
  // A DOM click: Playwright's own click would scroll the button into view first.
  await page.$eval('#btn-theme', (button) => button.click());
  await waitInPage(page, () => document.documentElement.dataset.theme === 'dark');
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  assert.equal(await page.evaluate(() => window.scrollY), 20000);
});

// Counts, from now on, the changes under the elements matching selector that
// happen while the page takes the reader for busy. Timers on a loaded machine
// can leave the reader idle between two simulated keys, and then background
// work rightly goes on; what must never happen is work far from the view while
// the page knows the reader is at the keys. Run in the render's own task, so
// that no slice comes first.
function watchWhileBusy(readerBusy, selector) {
  if (window.__busyWatch) window.__busyWatch.disconnect();
  window.__busyChanges = 0;
  window.__busyWatch = new MutationObserver(() => { if (readerBusy()) window.__busyChanges++; });
  for (const el of document.querySelectorAll(selector)) {
    window.__busyWatch.observe(el, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
  }
}
const busyChanges = (page) => page.evaluate(() => window.__busyChanges);

test('while the reader is at the keys, far blocks wait to be shown and coloured; code scrolled into view is coloured at once', async () => {
  const { page } = await open('x', { viewport: { width: 1000, height: 700 } });
  await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
  const press = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift', bubbles: true }));
  const keysGoOn = () => page.evaluate(`(() => { clearInterval(window.__keys); window.__keys = setInterval(${press}, 200); })()`);
  const keysStop = () => page.evaluate(() => clearInterval(window.__keys));

  // The first key comes before any background slice has run.
  const partly = await renderNow(page, longCode('k', 120), `({ reveal, tasks }) => {
    (${press})();
    (${watchWhileBusy})(tasks.readerBusy, '#doc');
    return !reveal.allRevealed();
  }`);
  assert.ok(partly, 'the render leaves the end of the document to be shown later');
  await keysGoOn();
  await page.waitForTimeout(1500); // a stretch of busy reading: nothing may move during it
  assert.equal(await busyChanges(page), 0, 'no block was shown or coloured in the background while the keys went on');
  await keysStop();
  await allShown(page);

  // Every block shown at once: past what the render colours itself, all plain.
  const lastPlain = await renderNow(page, longCode('m', 60), `({ reveal, tasks }) => {
    (${press})();
    reveal.revealAll();
    (${watchWhileBusy})(tasks.readerBusy, '#doc .codeblock:last-of-type code');
    return !document.querySelector('#doc .codeblock:last-of-type code span');
  }`);
  assert.ok(lastPlain, 'the code at the end is left plain by the render');
  await keysGoOn();
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight * 0.6));
  await waitInPage(page, () => {
    const el = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    const block = el && el.closest('#doc > *');
    const code = block && (block.closest('.codeblock') || block.nextElementSibling?.closest('.codeblock'));
    return Boolean(code && code.querySelector('code span'));
  });
  await page.waitForTimeout(1500); // more busy reading, time enough to colour every block
  assert.equal(await busyChanges(page), 0, 'the code at the end, far from the view, was not coloured while the keys went on');
  await keysStop();
  await settled(page);
  assert.equal(await plainBlocks(page), 0, 'once the keys stop, every block is shown and coloured');
});
