// Opening fast: the heavy libraries load only for a document that needs them,
// and while the start-up document is on its way the page draws nothing, so the
// first frame a reader sees is that document (never the empty page, nor the
// header over an empty document area).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, fence } from './doc-helpers.mjs';

const shared = useBrowser();

// The page's own script loads of the three libraries a document may need
// (the highlighter's core standing for it), and of the highlighter's languages.
const loadedLibraries = (page) => page.evaluate(() => performance.getEntriesByType('resource')
  .map((r) => /vendor\/(hljs\/core|katex|mermaid)\.min\.js$/.exec(r.name)?.[1])
  .filter(Boolean).map((name) => (name === 'hljs/core' ? 'highlight' : name)).sort());
const loadedLanguages = (page) => page.evaluate(() => performance.getEntriesByType('resource')
  .map((r) => /vendor\/hljs\/([\w-]+)\.min\.js$/.exec(r.name)?.[1])
  .filter((name) => name && name !== 'core').sort());

test('a document loads only the libraries it needs, and renders as before with them', async () => {
  const cases = [
    { name: 'prose, a table and a plain fence', md: '# Readme\n\nText with a [link](https://x.org).\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\nplain\n```\n', libs: [] },
    { name: 'highlighted code', md: `# Code\n\n${fence('js', 'const a = 1;')}`, libs: ['highlight'],
      // JavaScript embeds HTML, CSS and GraphQL.
      languages: ['css', 'graphql', 'javascript', 'xml'] },
    { name: 'code in two named languages and one unknown', md: `${fence('YML', 'a: 1')}\n${fence('sh', 'ls')}\n${fence('foolang', 'x')}`,
      libs: ['highlight'], languages: ['bash', 'ruby', 'yaml'] },
    { name: 'maths', md: '# Maths\n\nEnergy $E = mc^2$.\n', libs: ['katex'] },
    { name: 'a diagram', md: `# Diagram\n\n${fence('mermaid', 'graph TD\n  A-->B')}`, libs: ['highlight', 'mermaid'] },
  ];
  for (const { name, md, libs, languages = [] } of cases) {
    const { page, close } = await openHostDoc(shared.browser, shared.server, md);
    if (libs.includes('mermaid')) await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'), undefined, 15000);
    assert.deepEqual(await loadedLibraries(page), libs, name);
    assert.deepEqual(await loadedLanguages(page), languages, `${name}: languages`);
    const drawn = await page.evaluate(() => ({
      hl: document.querySelectorAll('#doc pre code span[class^="hljs-"]').length > 0,
      katex: document.querySelectorAll('#doc .katex').length,
      gutters: document.querySelectorAll('#doc .ln').length,
    }));
    assert.equal(drawn.hl, libs.includes('highlight') && !libs.includes('mermaid'), `${name}: highlighting`);
    assert.equal(drawn.katex, libs.includes('katex') ? 1 : 0, `${name}: maths`);
    if (name.includes('fence') || name.includes('code')) assert.ok(drawn.gutters > 0, `${name}: line numbers`);
    await close();
  }
});

// Records, frame by frame from the page's first script on, what a reader
// could see: whether the body is visible, and if so what it shows.
function recordFrames() {
  window.__frames = [];
  const sample = () => {
    const body = document.body;
    if (body) {
      const visible = getComputedStyle(body).visibility === 'visible';
      const drop = document.getElementById('drop');
      const doc = document.getElementById('doc');
      window.__frames.push({
        visible,
        drop: !!drop && drop.offsetParent !== null && getComputedStyle(drop).display !== 'none',
        recent: !!document.querySelector('#recent:not([hidden])'),
        docText: doc ? doc.textContent.trim().length : 0,
      });
    }
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

test('with a start-up document every visible frame shows it; without one the empty page shows', async () => {
  const cases = [
    { name: 'a file given', answers: { cli_file: '/d/a.md' }, expectDoc: true },
    { name: 'no file', answers: {}, expectDoc: false },
  ];
  for (const { name, answers, expectDoc } of cases) {
    const { page, close } = await shared.open({
      host: { files: { '/d/a.md': `# Title\n\nBody text.\n\n${fence('js', 'let x = 1;')}` }, answers },
      beforeLoad: async (p) => {
        await p.addInitScript(recordFrames);
        // The read is held back, so frames are drawn while the document is on its way.
        await p.addInitScript(() => window.__fakeHost && window.__fakeHost.hold('read_md'));
      },
    });
    if (expectDoc) {
      await waitInPage(page, () => window.__fakeHost.heldCount('read_md') === 1);
      await waitInPage(page, () => window.__frames.length > 10);
      await page.evaluate(() => window.__fakeHost.release('read_md'));
      await waitInPage(page, () => document.querySelector('#meta').textContent !== '', undefined, 15000);
    }
    await waitInPage(page, () => window.__frames.filter((f) => f.visible).length > 5);
    const frames = await page.evaluate(() => window.__frames);
    const visible = frames.filter((f) => f.visible);
    assert.ok(frames.length > visible.length, `${name}: nothing is drawn before boot has decided`);
    if (expectDoc) {
      assert.deepEqual(visible.filter((f) => f.drop || f.recent || f.docText === 0), [], `${name}: a visible frame without the document`);
    } else {
      assert.ok(visible.every((f) => f.drop), `${name}: the empty page`);
    }
    await close();
  }
});

test('every page module is preloaded by the page, so no import waits for its parent', async () => {
  const { readdir, readFile } = await import('node:fs/promises');
  const { join } = await import('node:path');
  const { ROOT } = await import('./harness.mjs');
  const modules = (await readdir(join(ROOT, 'src', 'js'))).filter((f) => f.endsWith('.js')).sort();
  const html = await readFile(join(ROOT, 'src', 'index.html'), 'utf8');
  const preloaded = [...html.matchAll(/<link rel="modulepreload" href="js\/([^"]+)">/g)].map((m) => m[1]).sort();
  assert.deepEqual(preloaded, modules);
});

// A document of `count` parts of about 800 bytes whose first section links to
// a reference defined at its end and has a diagram.
function longDocument(count) {
  const part = (i) => `## Part ${i}\n\n${`Words of part ${i}. `.repeat(40)}\n\n${fence('js', `let p${i} = ${i};`)}\n`;
  const parts = Array.from({ length: count }, (_, i) => part(i)).join('\n');
  return `# Long\n\nSee [the home page][home].\n\n${fence('mermaid', 'graph TD\n  A-->B')}\n${parts}\n## Last part\n\nThe end.\n\n[home]: https://example.org/home\n`;
}

// A long document, and one of a few screens in an ordinary window.
for (const [name, count] of [['a long document', 160], ['a document of a few screens', 30]]) {
  test(`${name} shows its head first, window revealed, and then the whole in its place`, async () => {
    const { page, close } = await shared.open({
      host: { files: { '/d/long.md': longDocument(count) }, answers: { cli_file: '/d/long.md' } },
      beforeLoad: (p) => p.addInitScript(() => window.__fakeHost && window.__fakeHost.hold('render_md')),
    });
    const releaseRender = (holdNext) => page.evaluate((again) => {
      window.__fakeHost.release('render_md');
      if (again) window.__fakeHost.hold('render_md');
    }, holdNext);
    // The head's render, then the whole's, held until the head is on screen.
    await waitInPage(page, () => window.__fakeHost.heldCount('render_md') === 1);
    await releaseRender(true);
    await waitInPage(page, () => window.__fakeHost.heldCount('render_md') === 1, undefined, 15000);
    const head = await page.evaluate(() => ({
      booting: document.documentElement.classList.contains('booting'),
      first: !!document.querySelector('#doc h1'),
      last: [...document.querySelectorAll('#doc h2')].some((h) => h.textContent === 'Last part'),
      link: document.querySelector('#doc a[href="https://example.org/home"]')?.textContent ?? null,
      meta: document.querySelector('#meta').textContent,
      diagram: document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg')?.id ?? null,
    }));
    assert.ok(head.diagram, 'the head\'s diagram is drawn');
    assert.deepEqual(head, { booting: false, first: true, last: false, link: 'the home page', meta: '', diagram: head.diagram });
    // The entries listed when the whole has been put in place (its meta line is
    // its render's last touch): of a long contents only those near the
    // column's view are in the page.
    await page.evaluate(() => {
      new MutationObserver((_, watch) => {
        window.__entriesAtMeta = document.querySelectorAll('#toc a').length;
        watch.disconnect();
      }).observe(document.querySelector('#meta'), { childList: true, characterData: true, subtree: true });
    });
    await releaseRender(false);
    await waitInPage(page, (n) => document.querySelector('#meta').textContent !== ''
      && Number(document.querySelector('#toc li')?.getAttribute('aria-setsize')) === n, count + 1, 15000);
    const atMeta = await page.evaluate(() => window.__entriesAtMeta);
    if (count > 150) assert.ok(atMeta < count + 1, `${atMeta} entries at once`);
    else assert.equal(atMeta, count + 1);
    const whole = await page.evaluate(() => ({
      last: [...document.querySelectorAll('#doc h2')].some((h) => h.textContent === 'Last part'),
      contents: Number(document.querySelector('#toc li').getAttribute('aria-setsize')),
      top: window.scrollY,
      diagrams: [...[...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean)].map((svg) => svg.id),
    }));
    // Every part in the contents, and the last; the head's drawing taken over, not drawn again.
    assert.deepEqual(whole, { last: true, contents: count + 1, top: 0, diagrams: [head.diagram] });
    await close();
  });
}
