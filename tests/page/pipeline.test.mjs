// Loading and rendering: decoding, naming, the meta line, the renderer fallback,
// mathematics, failed opens, browser mode and the dependency-missing screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, openBrowserDoc, toastText, fence, DOC_PATH } from './doc-helpers.mjs';
import { sectionsMarkdown } from './sections.mjs';

const shared = useBrowser();
const { open } = shared;
const fixture = (name) => [...readFileSync(join(ROOT, 'tests', 'fixtures', 'page', name))];
const booted = (page) => waitInPage(page, () => document.querySelectorAll('#langs button').length === 4);

// Collects console messages of the given type that start with a tag like "[katex]".
const consoleOf = (messages) => (page) => { page.on('console', (m) => messages.push({ type: m.type(), text: m.text() })); };

test('decode: UTF-8 with and without a BOM, UTF-16 by its BOM, GB18030, and bytes that are neither', async () => {
  const { page } = await open();
  await booted(page);
  const cases = [
    { bytes: fixture('utf8-bom.md'), want: '# 标题\n\nBOM 之后的正文\n' },
    { bytes: fixture('gb18030.md'), want: '# 中文标题\n\n正文：你好，世界。€ 𠀀\n' },
    { bytes: [...Buffer.from('plain ✓')], want: 'plain ✓' },
    { bytes: [0xef, 0xbb, 0xbf], want: '' },
    { bytes: [0x61, 0xff, 0x62], want: 'a\ufffdb' },
    { bytes: fixture('utf16le-bom.md'), want: '# UTF-16 标题\n\nÑandú 😀 after the mark\n' },
    { bytes: fixture('utf16be-bom.md'), want: '# UTF-16 标题\n\nÑandú 😀 after the mark\n' },
    { bytes: [0xff, 0xfe], want: '' },
    // Without a mark, UTF-16 text goes by the usual rule: here valid UTF-8.
    { bytes: [0x23, 0x00, 0x20, 0x00], want: '#\u0000 \u0000' },
  ];
  const got = await page.evaluate((list) => import('/src/js/opening.js')
    .then(({ decode }) => list.map((c) => decode(Uint8Array.from(c.bytes)))), cases);
  assert.deepEqual(got, cases.map((c) => c.want));
});

for (const [name, heading] of [['gb18030.md', '中文标题'], ['utf8-bom.md', '标题'], ['utf16le-bom.md', 'UTF-16 标题'], ['utf16be-bom.md', 'UTF-16 标题']]) {
  test(`the fixture ${name} opens as clean text`, async () => {
    const { page } = await openHostDoc(shared.browser, shared.server, { bytes: fixture(name) });
    assert.equal(await page.textContent('#doc h1'), heading);
    const src = await page.evaluate(() => import('/src/js/state.js').then((m) => m.state.src));
    assert.equal(src.charCodeAt(0), '#'.charCodeAt(0), 'no stray character at the start');
  });
}

test('paths of both platforms split into name and folder', async () => {
  const { page } = await open();
  await booted(page);
  const cases = [
    ['C:\\docs\\a.md', 'a.md', 'C:\\docs'],
    ['C:\\a.md', 'a.md', 'C:'],
    ['C:/docs/a.md', 'a.md', 'C:/docs'],
    ['/home/u/notes/b.markdown', 'b.markdown', '/home/u/notes'],
    ['/c.md', 'c.md', '/'],
    ['\\\\server\\share\\d.md', 'd.md', '\\\\server\\share'],
  ];
  const got = await page.evaluate((list) => import('/src/js/paths.js')
    .then(({ splitPath }) => list.map(([p]) => { const r = splitPath(p); return [p, r.name, r.baseDir]; })), cases);
  assert.deepEqual(got, cases);
});

test('opening by path names the page, the window and the header, and leaves the empty page for good', async () => {
  const path = 'C:\\docs\\a.md';
  const { page } = await open({ host: { files: { [path]: '# A' }, answers: { take_open_path: path } } });
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:show'));
  const view = await page.evaluate(() => import('/src/js/state.js').then(({ state }) => ({
    title: document.title,
    fname: document.querySelector('#fname').textContent,
    drop: document.querySelector('#drop').style.display,
    recentHidden: document.querySelector('#recent').hidden,
    empty: document.body.classList.contains('is-empty'),
    path: state.path,
    baseDir: state.baseDir,
    name: state.name,
    winTitle: window.__hostCalls.filter((c) => c.cmd === 'host:set_title').map((c) => c.args.title),
    marked: window.__hostCalls.filter((c) => c.cmd === 'mark_opened').length,
  })));
  assert.deepEqual(view, {
    title: 'a.md — Tallowen.md', fname: 'a.md', drop: 'none', recentHidden: true, empty: false,
    path, baseDir: 'C:\\docs', name: 'a.md', winTitle: ['a.md — Tallowen.md'], marked: 1,
  });
});

test('the backend gets U+FFFD for each NUL of the text, as both renderers show it, and nothing else changed', async () => {
  const md = '# Title\0\n\nNUL \0\0 bytes, an é, an 😀 and a \u0001.\n';
  const { page } = await openHostDoc(shared.browser, shared.server, md);
  const sent = await page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'render_md').map((c) => c.args.text));
  assert.deepEqual(sent, [md.replaceAll('\0', '\ufffd')]);
  assert.equal(await page.textContent('#doc h1'), 'Title\ufffd');
});

test('a long document counts as opened once its head is on screen, before its whole render, and only once', async () => {
  const section = (i) => `## Section ${i}\n\n${`Words of section ${i}. `.repeat(30)}\n`;
  const md = Array.from({ length: 400 }, (_, i) => section(i)).join('\n');
  const { page } = await openHostDoc(shared.browser, shared.server, md);
  await waitInPage(page, () => document.querySelectorAll('#doc h2').length === 400);
  const cmds = await page.evaluate(() => window.__hostCalls.map((c) => c.cmd));
  const renders = cmds.flatMap((cmd, i) => (cmd === 'render_md' ? [i] : []));
  assert.equal(renders.length, 2, `the head, then the whole: ${cmds.join()}`);
  assert.equal(cmds.filter((cmd) => cmd === 'mark_opened').length, 1, cmds.join());
  assert.ok(cmds.indexOf('mark_opened') < renders[1], `marked before the whole render: ${cmds.join()}`);
});

// The gaps a refresh of a long document leaves between its steps, with the
// page's clock running `tick` ms at every reading: a render hands the thread
// back between two steps once it has worked a while since it last did.
async function refreshGaps(tick) {
  // Over 700 KB of HTML: built and shown in one task, a document like it held the window past a fifth of a second.
  const md = sectionsMarkdown(1200);
  const { page } = await openHostDoc(shared.browser, shared.server, md);
  return page.evaluate(([text, by]) => Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')])
    .then(async ([{ state }, { render, renderSteps }]) => {
      for (const step of Object.keys(renderSteps)) delete renderSteps[step];
      const real = performance.now.bind(performance);
      const from = real();
      let skew = 0;
      performance.now = () => from + (skew += by);
      const meta = document.querySelector('#meta');
      const metaBefore = meta.textContent;
      // Each gap: what is over at its start, and what is not yet.
      const between = {
        // Each step from the code to the images looks through every element.
        'code built, blocks not marked': () => 'enhanceCode' in renderSteps && !('markBlocks' in renderSteps),
        'code built, formulas not marked': () => 'enhanceCode' in renderSteps && !('renderMath' in renderSteps),
        'formulas marked, diagrams not drawn': () => 'renderMath' in renderSteps && !('renderMermaid' in renderSteps),
        'diagrams drawn, images not inlined': () => 'renderMermaid' in renderSteps && !('inlineImages' in renderSteps),
        'code built, heights not guessed': () => 'enhanceCode' in renderSteps && !('guessHeights' in renderSteps),
        'heights guessed, not on screen': () => 'guessHeights' in renderSteps && !('buildToc' in renderSteps),
        'on screen, words not counted': () => 'firstScreen' in renderSteps && meta.textContent === metaBefore,
      };
      const seen = [];
      // A task of the page's own kind, queued again each time it runs: it
      // runs in every gap the render leaves.
      let on = true;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        for (const [gap, now] of Object.entries(between)) if (now() && !seen.includes(gap)) seen.push(gap);
        if (on) channel.port2.postMessage(null);
      };
      channel.port2.postMessage(null);
      state.src = `${text}\n\nOne more line.\n`;
      await render();
      on = false;
      performance.now = real;
      return seen;
    }), [md, tick]);
}

test('a refresh of a long document that takes a while at each step hands the thread back between them, putting it on screen and counting its words', async () => {
  assert.deepEqual(await refreshGaps(30), [
    'code built, blocks not marked', 'code built, formulas not marked', 'code built, heights not guessed',
    'formulas marked, diagrams not drawn', 'diagrams drawn, images not inlined', 'heights guessed, not on screen', 'on screen, words not counted',
  ]);
});

test('a refresh of a long document whose steps take no time goes straight through them', async () => {
  const steps = (await refreshGaps(0.001)).filter((gap) => gap !== 'on screen, words not counted');
  assert.deepEqual(steps, []);
});

test('the meta line counts CJK characters and Latin words and rounds the reading time', async () => {
  const { page } = await open({ locale: 'en-US', storage: { 'tl-lang': 'en' } });
  await booted(page);
  const cases = [
    { src: '你好 world 123', ms: 41.6, want: '4 words · ~1 min · 42 ms' },
    { src: '中'.repeat(40000), ms: 1, want: '40,000 words · ~100 min · 1 ms' },
    { src: 'w '.repeat(22000), ms: 0, want: '22,000 words · ~100 min · 0 ms' },
    // Kana, accents and markup are not counted; a run of letters and digits is one word.
    { src: '## ひらがな café x2y, 汉字!', ms: 3.4, want: '4 words · ~1 min · 3 ms' },
    // 200 CJK + 110 words = 0.5 + 0.5 minutes: halves round up.
    { src: '字'.repeat(300) + ' a'.repeat(55), ms: 7, want: '355 words · ~1 min · 7 ms' },
    { src: '字'.repeat(600), ms: 7, want: '600 words · ~2 min · 7 ms' },
  ];
  const got = await page.evaluate((list) => Promise.all([import('/src/js/state.js'), import('/src/js/meta-line.js')])
    .then(([{ state }, { updateMeta }]) => list.map(({ src, ms }) => {
      state.src = src;
      updateMeta(ms);
      return [document.querySelector('#meta').textContent, state.lastMs];
    })), cases);
  assert.deepEqual(got, cases.map((c) => [c.want, c.ms]));
});

test('the words of a long document are counted a part per task, and a word across two parts once', async () => {
  // Counted in one task, 64 MiB held the page for a fifth of a second after its first screen.
  const { page } = await openHostDoc(shared.browser, shared.server, 'x');
  const got = await page.evaluate(() => Promise.all([import('/src/js/state.js'), import('/src/js/meta-line.js')])
    .then(async ([{ state }, { countTextInParts, updateMeta }]) => {
      // Parts of 10 characters: "Paragraph0" ends one, and words of both ends run into the next.
      state.src = Array.from({ length: 40 }, (_, i) => `Paragraph${i} ${'word '.repeat(3)}字`).join('\n\n');
      // Queued again each time it runs, this task runs once in every gap.
      let gaps = 0;
      let on = true;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { gaps++; if (on) channel.port2.postMessage(null); };
      channel.port2.postMessage(null);
      await countTextInParts(state.src, () => true, 10);
      on = false;
      updateMeta(5);
      return { gaps, parts: Math.ceil(state.src.length / 10), meta: document.querySelector('#meta').textContent };
    }));
  assert.ok(got.gaps >= got.parts - 1, `${got.gaps} tasks ran while ${got.parts} parts were counted`);
  assert.match(got.meta, /^200 /, got.meta);
});

test('a failing render_md falls back to the built-in renderer with a notice', async () => {
  const messages = [];
  const { page } = await open({
    host: { files: { '/d/a.md': '# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n' },
      answers: { take_open_path: '/d/a.md', render_md: { reject: '渲染失败' } } },
    beforeLoad: consoleOf(messages),
  });
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:show'));
  assert.equal(await page.textContent('#doc h1'), 'Title');
  assert.equal(await page.textContent('#doc table td'), '1');
  assert.equal(await toastText(page), '后端渲染器不可用，已改用内置渲染器。');
  assert.ok(messages.some((m) => m.type === 'warning' && m.text.startsWith('[render_md]') && m.text.includes('渲染失败')));
});

test('mathematics is typeset in text but never in code or diagram sources', async () => {
  const md = [
    'Inline $a^2$ and display:', '', '$$\\sum_i i$$', '',
    'Escaped \\\\(b+1\\\\) is maths; single \\(c\\) is not.', '',
    'Code `$x$` stays.', '',
    fence('js', 'const price = "$y$";'),
    fence('mermaid', 'graph TD\n  A["$z$"] --> B'),
  ].join('\n');
  const { page } = await openHostDoc(shared.browser, shared.server, md);
  const view = await page.evaluate(() => ({
    katex: [...document.querySelectorAll('#doc .katex annotation')].map((a) => a.textContent),
    display: document.querySelectorAll('#doc .katex-display').length,
    inlineCode: document.querySelector('#doc p code').textContent,
    block: document.querySelector('#doc .codeblock code').textContent,
    plainParens: document.querySelector('#doc p:nth-of-type(3)').textContent.includes('(c)'),
    mermaidHasKatex: !!document.querySelector('#doc .mermaid .katex'),
  }));
  assert.deepEqual(view.katex, ['a^2', '\\sum_i i', 'b+1']);
  assert.equal(view.display, 1);
  assert.equal(view.inlineCode, '$x$');
  assert.equal(view.block, 'const price = "$y$";');
  assert.equal(view.plainParens, true);
  assert.equal(view.mermaidHasKatex, false);
});

test('a formula keeps its MathML for screen readers without a positioned box or any room of its own', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, 'Inline $\\frac{a}{b}$ here.\n\n$$x^2$$\n');
  const formulas = await page.evaluate(() => [...document.querySelectorAll('#doc .katex')].map((k) => {
    const mathml = k.querySelector('.katex-mathml');
    const rect = (el) => { const r = el.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].map(Math.round); };
    const withIt = rect(k);
    const spoken = mathml.querySelector('math') !== null && getComputedStyle(mathml).display !== 'none';
    const position = getComputedStyle(mathml).position;
    mathml.style.display = 'none';
    return { position, spoken, sameBox: JSON.stringify(rect(k)) === JSON.stringify(withIt) };
  }));
  assert.equal(formulas.length, 2);
  for (const f of formulas) assert.deepEqual(f, { position: 'static', spoken: true, sameBox: true });
});

test('renderMath leaves .mermaid boxes alone and survives a broken formula', async () => {
  const messages = [];
  const { page } = await open({ beforeLoad: consoleOf(messages) });
  await booted(page);
  const view = await page.evaluate(async () => {
    const { renderMath } = await import('/src/js/maths.js');
    const doc = document.querySelector('#doc');
    doc.innerHTML = '<div class="mermaid">A["$m$"]</div>'
      + '<p><span class="math-inline">$\\frac{1}$</span> then <span class="math-inline">$ok$</span></p>';
    await renderMath(); // the typesetter loads with the first formula
    return { mermaid: doc.querySelector('.mermaid').textContent, ok: doc.querySelectorAll('p .katex').length, error: !!doc.querySelector('p .katex-error') };
  });
  assert.deepEqual(view, { mermaid: 'A["$m$"]', ok: 1, error: true });
  assert.ok(!messages.some((m) => m.text.startsWith('[katex]')), 'a broken formula is not a failed pass');
});

test('a failed open keeps the shown document and rejects with the backend text', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '# First');
  const result = await page.evaluate(() => import('/src/js/opening.js')
    .then(({ openPath }) => openPath('/docs/missing.md').then(() => 'resolved', (e) => e)));
  assert.equal(result, '/docs/missing.md: No such file or directory (os error 2)');
  const view = await page.evaluate(() => import('/src/js/state.js').then(({ state }) => [state.path, document.title, document.querySelector('#doc h1').textContent]));
  assert.deepEqual(view, [DOC_PATH, 'a.md — Tallowen.md', 'First']);
});

test('an empty file replaces the shown document instead of leaving it under the new name', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '# First', { files: { '/docs/empty.md': '' } });
  await page.evaluate(() => import('/src/js/opening.js').then(({ openPath }) => openPath('/docs/empty.md')));
  const view = await page.evaluate(() => [document.title, document.querySelector('#doc').childElementCount, document.querySelector('#meta').textContent]);
  assert.deepEqual(view, ['empty.md — Tallowen.md', 0, '']);
});

test('an empty file after a document with headings: no contents, no recent list, a reset find bar', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '## One\n\nneedle\n\n## Two\n', { files: { '/docs/empty.md': '' } });
  await page.keyboard.press('Control+f');
  await page.fill('#find-input', 'needle');
  await waitInPage(page, () => document.querySelector('#find-count').textContent === '1/1');
  await page.evaluate(() => import('/src/js/opening.js').then(({ openPath }) => openPath('/docs/empty.md')));
  const view = await page.evaluate(() => ({
    doc: document.querySelector('#doc').childElementCount,
    toc: document.querySelectorAll('#toc a').length,
    recentHidden: document.querySelector('#recent').hidden,
    findHidden: document.querySelector('#findbar').hidden,
    count: document.querySelector('#find-count').textContent,
    marks: document.querySelectorAll('mark').length,
  }));
  assert.deepEqual(view, { doc: 0, toc: 0, recentHidden: true, findHidden: true, count: '0/0', marks: 0 });
  const recent = await page.evaluate(() => JSON.parse(localStorage.getItem('tl-recent')).map((e) => e.path));
  assert.deepEqual(recent, ['/docs/empty.md', '/docs/a.md'], 'the empty file is remembered like any other');
});

test('browser mode: no opening by path, the file chooser renders with markdown-it, nothing goes to a host', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '# Local\n\nhttps://example.org', { name: 'local.md' });
  assert.equal(await page.textContent('#doc h1'), 'Local');
  assert.equal(await page.getAttribute('#doc a', 'href'), 'https://example.org', 'bare addresses become links');
  assert.equal(await page.title(), 'local.md — Tallowen.md');
  const err = await page.evaluate(() => import('/src/js/opening.js')
    .then(({ openPath }) => openPath('/x.md').then(() => null, (e) => e.message)));
  assert.equal(err, '当前是浏览器模式，无法按路径打开');
  const state = await page.evaluate(() => import('/src/js/state.js').then(({ state }) => [state.path, state.baseDir, state.name]));
  assert.deepEqual(state, ['', '', 'local.md']);
});

test('a file object under the host is marked opened but not watched or remembered', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '# Picked', { host: {} });
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'mark_opened'));
  const cmds = await page.evaluate(() => window.__hostCalls.map((c) => c.cmd));
  assert.ok(!cmds.includes('read_md') && !cmds.includes('file_stamp'), cmds.join());
  assert.equal(cmds.indexOf('render_md') < cmds.indexOf('mark_opened'), true, 'marked after its render');
  assert.equal(await page.evaluate(() => localStorage.getItem('tl-recent')), null);
});

test('without the page libraries the page shows the dependency screen and wires nothing', async () => {
  for (const [lang, first] of [['zh-CN', '前端依赖缺失。'], ['en', 'Frontend dependencies are missing.']]) {
    const { page, close } = await open({
      storage: { 'tl-lang': lang },
      host: {},
      beforeLoad: (p) => p.route('**/vendor/*.min.js', (route) => route.fulfill({ status: 404, body: '' })),
    });
    await waitInPage(page, () => document.querySelector('#doc .dep-missing'));
    const view = await page.evaluate(() => {
      const box = document.querySelector('#doc .dep-missing');
      return {
        strong: box.querySelector('strong').textContent,
        codes: [...box.querySelectorAll('code')].map((c) => c.textContent),
        text: box.textContent,
        lang: document.documentElement.lang,
        langs: document.querySelectorAll('#langs button').length,
      };
    });
    assert.equal(view.strong, first);
    assert.deepEqual(view.codes, ['scripts/fetch-vendor', 'src/vendor/']);
    assert.equal(view.lang, lang);
    assert.equal(view.langs, 0, 'boot did not run');
    await page.click('#btn-theme');
    assert.equal(await page.evaluate(() => localStorage.getItem('tl-theme')), null, 'buttons are not wired');
    assert.deepEqual(await page.evaluate(() => window.__hostCalls.map((c) => c.cmd)), [], 'no host call');
    await close();
  }
});
