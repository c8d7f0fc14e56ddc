// Renders that overlap: opens, refreshes and theme changes while the diagram
// library is still busy with an earlier render. Whatever the order, #doc ends
// holding the latest document, fully enhanced; and a theme change never takes
// the document or its contents off the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { fence } from './doc-helpers.mjs';

const shared = useBrowser();

const DOC_A = [
  '## Alpha one', '', 'Alpha words $a^2$.', '',
  fence('mermaid', 'graph TD\n  AA1-->AA2'),
  '## Alpha two', '',
  fence('js', 'let alpha = 1;'),
  fence('mermaid', 'graph LR\n  AB1-->AB2'),
].join('\n');

const DOC_B = [
  '## Beta one', '', 'Beta words $b_1$.', '',
  fence('mermaid', 'graph TD\n  BA1-->BA2'),
  '![pic](pic.png)', '',
  '## Beta two', '',
  fence('mermaid', 'sequenceDiagram\n  BB1->>BB2: hi'),
  fence('py', 'x = 2\ny = 3'),
].join('\n');

const PNG = { bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a] };
const FILES = { '/d/a.md': DOC_A, '/d/b.md': DOC_B, '/d/empty.md': '', '/d/pic.png': PNG };

// What #doc and the contents column hold once everything has settled.
const WANT = {
  a: { headings: ['Alpha one', 'Alpha two'], labels: ['AA1', 'AB1'], maths: 1, gutters: [1], images: [] },
  b: { headings: ['Beta one', 'Beta two'], labels: ['BA1', 'BB1'], maths: 1, gutters: [2], images: ['data:image/png'] },
  empty: { headings: [], labels: [], maths: 0, gutters: [], images: [] },
};

// Holds every call into the diagram library (drawing and its warm-up) at a
// gate the test opens: `pass` lets the calls waiting now through, `release`
// opens the gate for good, `close` shuts it again.
function slowDiagrams(page) {
  return page.evaluate(async () => {
    // The page loads the library with its first diagram; the gate needs it now.
    await import('/src/js/libs.js').then((libs) => libs.need('mermaid'));
    const gate = { open: false, parked: [] };
    gate.pass = () => { const waiting = gate.parked; gate.parked = []; for (const go of waiting) go(); };
    gate.release = () => { gate.open = true; gate.pass(); };
    gate.close = () => { gate.open = false; };
    const hold = (fn) => async (...args) => {
      if (!gate.open) await new Promise((go) => gate.parked.push(go));
      return fn(...args);
    };
    window.mermaid.run = hold(window.mermaid.run.bind(window.mermaid));
    window.mermaid.render = hold(window.mermaid.render.bind(window.mermaid));
    window.__gate = gate;
  });
}

// Runs the steps of one interleaving in the page and answers what it ends with.
//   open:X  opens /d/X.md         toggle  flips the theme     parked  waits for a held call
//   pass    lets held calls on    release opens the gate      close   shuts it again
//   settle  lets the renders under way run up to their next wait on the library
//   done    waits for every open and render started so far
function runSteps(page, steps) {
  return page.evaluate(async (list) => {
    const [O, T] = await Promise.all([import('/src/js/opening.js'), import('/src/js/theme.js')]);
    const gate = window.__gate;
    const started = [];
    const turn = () => new Promise((go) => setTimeout(go, 0));
    for (const step of list) {
      const [verb, arg] = step.split(':');
      if (verb === 'open') started.push(O.openPath(`/d/${arg}.md`));
      else if (verb === 'toggle') started.push(T.toggleTheme());
      else if (verb === 'settle') for (let i = 0; i < 20; i++) await turn();
      else if (verb === 'done') await Promise.all(started);
      else if (verb === 'parked') {
        const deadline = performance.now() + 15000;
        while (!gate.parked.length) {
          if (performance.now() > deadline) throw new Error(`nothing reached the diagram library before "${step}"`);
          await turn();
        }
      } else gate[verb]();
    }
    gate.release();
    await Promise.all(started);
    // Diagrams drawn in a theme changed meanwhile are drawn again in place.
    const deadline = performance.now() + 15000;
    while (document.querySelector('.doc-next, .building, .live') && performance.now() < deadline) await turn();
    const doc = document.querySelector('#doc');
    const boxes = [...doc.querySelectorAll('.mermaid')];
    return {
      headings: [...doc.querySelectorAll('h2')].map((h) => h.textContent),
      toc: [...document.querySelectorAll('#toc a')].map((a) => a.textContent),
      labels: boxes.map((box) => (box.shadowRoot?.querySelector('svg') ? box.textContent.match(/[AB][AB]1/)?.[0] : 'not drawn')),
      maths: doc.querySelectorAll('.katex').length,
      gutters: [...doc.querySelectorAll('.codeblock .gutter')].map((g) => g.children.length),
      images: [...doc.querySelectorAll('img')].map((img) => img.src.slice(0, 14)),
      hiddenBlocks: [...doc.children].filter((el) => getComputedStyle(el).display === 'none').length,
      leftovers: document.querySelectorAll('.doc-next, .building, .live').length,
      theme: document.documentElement.dataset.theme,
      mermaidTheme: window.mermaid.mermaidAPI.getConfig().theme,
    };
  }, steps);
}

const INTERLEAVINGS = [
  { name: 'a second document opened during the warm-up', steps: ['open:a', 'parked', 'open:b', 'settle'], want: 'b' },
  { name: 'a second document opened while the first draws', steps: ['open:a', 'parked', 'pass', 'parked', 'open:b', 'settle'], want: 'b' },
  { name: 'three theme changes during the warm-up', steps: ['open:a', 'parked', 'toggle', 'settle', 'toggle', 'settle', 'toggle', 'settle'], want: 'a', dark: true },
  { name: 'two theme changes while the first diagram draws', steps: ['open:a', 'parked', 'pass', 'parked', 'toggle', 'settle', 'toggle', 'settle'], want: 'a' },
  { name: 'an empty file opened while a document waits to draw', steps: ['open:a', 'parked', 'open:empty', 'settle'], want: 'empty' },
  { name: 'a refresh, then another document, while the first waits', steps: ['open:a', 'parked', 'open:a', 'settle', 'open:b', 'settle'], want: 'b' },
  { name: 'a theme change after a second open, both waiting', steps: ['open:b', 'parked', 'open:a', 'settle', 'toggle', 'settle', 'pass'], want: 'a', dark: true },
  { name: 'on a shown document: a theme change, an open and another change while drawing waits',
    steps: ['open:a', 'release', 'done', 'close', 'toggle', 'parked', 'open:b', 'settle', 'toggle', 'settle'], want: 'b' },
];

test('whatever the order of opens, refreshes and theme changes, #doc ends with the latest document fully enhanced', async () => {
  for (const { name, steps, want, dark = false } of INTERLEAVINGS) {
    const { page, errors, close } = await shared.open({ host: { files: FILES } });
    await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:show'));
    await slowDiagrams(page);
    const got = await runSteps(page, steps);
    const wanted = WANT[want];
    assert.deepEqual(got, {
      ...wanted,
      toc: wanted.headings,
      hiddenBlocks: 0,
      leftovers: 0,
      theme: dark ? 'dark' : 'light',
      mermaidTheme: dark ? 'dark' : 'default',
    }, name);
    assert.deepEqual(errors, [], name);
    await close();
  }
});

// Six diagrams among enough text that the reader can be far down the page.
const TALL = Array.from({ length: 6 }, (_, i) => [
  `## Part ${i}`, '',
  ...Array.from({ length: 8 }, (_, k) => `Paragraph ${k} of part ${i}: ${'some words to read '.repeat(12)}`),
  fence('mermaid', `graph TD\n  P${i}a-->P${i}b`),
].join('\n\n')).join('\n\n');

const Y = 2500;

// Samples the page at every frame and at short intervals between them, until
// `stop` is called; each sample says what a frame at that moment would show.
function startSampling(page) {
  return page.evaluate(() => {
    const samples = [];
    const doc = document.querySelector('#doc');
    // The reading position: the block at the reading line and where its top is.
    const reading = () => {
      const blocks = [...doc.children];
      const at = blocks.findIndex((b) => b.getBoundingClientRect().bottom > 120);
      return at < 0 ? null : `block ${at} at ${Math.round(blocks[at].getBoundingClientRect().top)}`;
    };
    const sample = (when) => {
      const toc = document.querySelector('#toc');
      samples.push({
        when,
        reading: reading(),
        docHeight: Math.round(doc.getBoundingClientRect().height),
        diagrams: [...doc.querySelectorAll('.mermaid')].filter((m) => m.shadowRoot?.querySelector('svg')).length,
        textInView: Boolean(document.elementFromPoint(innerWidth / 2, innerHeight / 2)?.closest('#doc')),
        tocShown: toc.getClientRects().length > 0 && toc.querySelectorAll('a').length,
      });
    };
    let on = true;
    const frame = () => { if (!on) return; sample('frame'); requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    const timer = setInterval(() => sample('task'), 3);
    window.__sampling = { samples, stop() { on = false; clearInterval(timer); return samples; } };
  });
}

const TRIGGERS = [
  // The mouse itself: Playwright's element click would scroll the button into view first.
  { name: 'the theme button', flip: async (page) => {
    const box = await page.locator('#btn-theme').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  } },
  { name: 'the system turning dark', flip: (page) => page.emulateMedia({ colorScheme: 'dark' }) },
];

test('a theme change keeps the document, its diagrams and its contents on screen at the reading position, frame after frame', async () => {
  for (const { name, flip } of TRIGGERS) {
    const { page, close } = await shared.open({
      host: { files: { '/d/tall.md': TALL }, answers: { take_open_path: '/d/tall.md' } },
    });
    await waitInPage(page, () => [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length === 6, undefined, 15000);
    await page.evaluate((y) => import('/src/js/pipeline.js').then((P) => P.jumpTo(y)), Y);
    await waitInPage(page, (y) => window.scrollY === y, Y);
    const tocEntries = await page.$$eval('#toc a', (links) => links.length);
    await slowDiagrams(page);
    await page.evaluate(() => [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).forEach((svg) => svg.setAttribute('data-old', '')));
    await startSampling(page);
    await flip(page);
    // The new document's first diagram waits at the gate: the build is under way.
    await waitInPage(page, () => window.__gate.parked.length > 0, undefined, 15000);
    await waitInPage(page, () => window.__sampling.samples.filter((s) => s.when === 'frame').length >= 20, undefined, 15000);
    await page.evaluate(() => window.__gate.release());
    await waitInPage(page, () => [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length === 6
      && ![...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).some((svg) => svg.hasAttribute('data-old')), undefined, 15000);
    const samples = await page.evaluate(() => window.__sampling.stop());

    const view = await page.evaluate(() => innerHeight);
    const { reading } = samples[0];
    const bad = samples.filter((s) => s.reading !== reading || s.docHeight < Y + view || s.diagrams !== 6 || !s.textInView || s.tocShown !== tocEntries);
    assert.deepEqual(bad.slice(0, 3), [], `${name}: ${bad.length} of ${samples.length} samples without the document where it was`);
    assert.ok(samples.length > 40, `${name}: sampled ${samples.length} times`);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark', name);
    assert.ok(reading && reading !== 'block 0 at 0', `${name}: read from ${reading}`);
    await close();
  }
});
