// Light and dark: resolution from the system and the stored choice, the toggle,
// following the system, the window theme; and the page's one notice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { fence } from './doc-helpers.mjs';
import { sectionsMarkdown } from './sections.mjs';

const shared = useBrowser();
const { open } = shared;
const booted = (page) => waitInPage(page, () => document.querySelectorAll('#langs button').length === 4);

const look = (page) => page.evaluate(() => ({
  theme: document.documentElement.dataset.theme,
  // Which highlighting theme applies, by the colour it gives a string token.
  highlight: (() => {
    const token = document.createElement('span');
    token.className = 'hljs-string';
    document.body.append(token);
    const { color } = getComputedStyle(token);
    token.remove();
    return color;
  })(),
  sun: getComputedStyle(document.querySelector('.th-sun')).display !== 'none',
  moon: getComputedStyle(document.querySelector('.th-moon')).display !== 'none',
  pressed: document.querySelector('#btn-theme').getAttribute('aria-pressed'),
  title: document.querySelector('#btn-theme').title,
  bg: getComputedStyle(document.body).backgroundColor,
  stored: localStorage.getItem('tl-theme'),
}));

const DARK = { theme: 'dark', highlight: 'rgb(165, 214, 255)', sun: false, moon: true, pressed: 'true', title: '切换到浅色', bg: 'rgb(11, 15, 18)' };
const LIGHT = { theme: 'light', highlight: 'rgb(3, 47, 98)', sun: true, moon: false, pressed: 'false', title: '切换到深色', bg: 'rgb(247, 249, 250)' };

test('nothing stored: the system decides until the first toggle, which stores what it switched to', async () => {
  const { page } = await open({ colorScheme: 'dark' });
  await booted(page);
  assert.deepEqual(await look(page), { ...DARK, stored: null });
  await page.emulateMedia({ colorScheme: 'light' });
  await waitInPage(page, () => document.documentElement.dataset.theme === 'light');
  await page.emulateMedia({ colorScheme: 'dark' });
  await waitInPage(page, () => document.documentElement.dataset.theme === 'dark');

  await page.click('#btn-theme');
  assert.deepEqual(await look(page), { ...LIGHT, stored: 'light' });
  assert.equal(await page.evaluate(() => document.querySelector('#doc').childElementCount), 0, 'the empty page renders nothing');
  await page.emulateMedia({ colorScheme: 'light' });
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal((await look(page)).theme, 'light', 'a stored choice ignores the system');

  await page.click('#btn-theme');
  assert.deepEqual(await look(page), { ...DARK, stored: 'dark' });
});

test('a stored choice wins over the system; an unknown stored value shows light and ignores the system', async () => {
  for (const [stored, scheme, want] of [['light', 'dark', LIGHT], ['dark', 'light', DARK], ['sepia', 'dark', LIGHT]]) {
    const { page, close } = await open({ colorScheme: scheme, storage: { 'tl-theme': stored } });
    await booted(page);
    assert.deepEqual(await look(page), { ...want, stored }, stored);
    await page.emulateMedia({ colorScheme: scheme === 'dark' ? 'light' : 'dark' });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.equal((await look(page)).theme, want.theme, `${stored} stays`);
    await close();
  }
});

test('under the host the window frame follows the theme; Mermaid is configured for it', async () => {
  const { page } = await open({ colorScheme: 'dark', host: {} });
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:show'));
  const themes = () => page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'host:set_theme').map((c) => c.args.theme));
  assert.deepEqual(await themes(), ['dark']);
  // The diagram library arrives with a document's first diagram, and is
  // configured for the theme shown then.
  await page.evaluate(() => import('/src/js/libs.js').then((libs) => libs.need('mermaid')));
  assert.equal(await page.evaluate(() => window.mermaid.mermaidAPI.getConfig().theme), 'dark');
  await page.click('#btn-theme');
  assert.deepEqual(await themes(), ['dark', 'light']);
  const config = await page.evaluate(() => window.mermaid.mermaidAPI.getConfig());
  assert.equal(config.theme, 'default');
  assert.equal(config.securityLevel, 'strict');
  assert.equal(config.startOnLoad, false);
});

// A theme change on a long document restyles what is there: rendering the
// whole document again held a 2 MB document's window for a second. Only its
// diagrams, drawn in the theme's colours, are drawn again, in place.
test('toggling with a long document open restyles it in place; only its diagrams are drawn again, in the new theme', async () => {
  const md = `## Diagram\n\n${fence('mermaid', 'graph TD\n  T1-->T2')}\n${sectionsMarkdown(1200)}`;
  const { page } = await open({ host: { files: { '/d/a.md': md }, answers: { cli_file: '/d/a.md' } } });
  // The whole document, after its head.
  await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg') && Number(document.querySelector('#toc li')?.getAttribute('aria-setsize')) > 1200, undefined, 15000);
  // Its headings, shown or kept out of #doc.
  await page.evaluate(async () => {
    const { docBlocks } = await import('/src/js/doc-blocks.js');
    window.__headingsOf = () => docBlocks().filter((b) => b.localName === 'h2');
  });
  // The diagram is in view. Its drawing and the library's style sheet stay in
  // the drawing's shadow root: no style sheet enters or leaves the document's
  // own (each restyled the whole document: a third of a second at 2 MB).
  const before = await page.evaluate(() => {
    const doc = document.querySelector('#doc');
    window.__kept = { headings: window.__headingsOf(), box: doc.querySelector('.mermaid') };
    window.__sheets = { added: 0, removed: 0, count: document.styleSheets.length };
    const isSheet = (n) => n.nodeType === 1 && (n.matches('style, link[rel=stylesheet]') || Boolean(n.querySelector('style, link[rel=stylesheet]')));
    new MutationObserver((records) => {
      for (const r of records) {
        window.__sheets.added += [...r.addedNodes].filter(isSheet).length;
        window.__sheets.removed += [...r.removedNodes].filter(isSheet).length;
      }
    }).observe(document, { childList: true, subtree: true });
    return {
      svg: window.__kept.box.shadowRoot?.querySelector('svg').outerHTML,
      renders: window.__hostCalls.filter((c) => c.cmd === 'render_md').length,
      top: window.__kept.box.getBoundingClientRect().top,
    };
  });
  assert.ok(before.top > 0 && before.top < 400, `the diagram is in view (${before.top})`);
  await page.click('#btn-theme');
  await waitInPage(page, (old) => {
    const svg = document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg');
    return svg && svg.outerHTML !== old;
  }, before.svg, 15000);
  const after = await page.evaluate((top) => {
    const doc = document.querySelector('#doc');
    const { headings, box } = window.__kept;
    return {
      renders: window.__hostCalls.filter((c) => c.cmd === 'render_md').length,
      sameHeadings: headings.length === 1201 && window.__headingsOf().every((h, i) => h === headings[i]),
      sameBox: doc.querySelector('.mermaid') === box && box.shadowRoot.querySelectorAll('svg').length === 1,
      theme: document.documentElement.dataset.theme,
      mermaid: window.mermaid.mermaidAPI.getConfig().theme,
      sheets: { ...window.__sheets, count: document.styleSheets.length - window.__sheets.count },
      // The node's fill, as dark as the dark theme's nodes.
      nodeFill: getComputedStyle(box.shadowRoot.querySelector('.node rect')).fill.match(/\d+/g).slice(0, 3).map(Number),
      moved: Math.abs(box.getBoundingClientRect().top - top),
    };
  }, before.top);
  const { nodeFill, moved, ...rest } = after;
  assert.deepEqual(rest, {
    renders: before.renders, sameHeadings: true, sameBox: true, theme: 'dark', mermaid: 'dark', sheets: { added: 0, removed: 0, count: 0 },
  });
  assert.ok(nodeFill.every((c) => c < 90), `redrawn in the dark theme's colours: ${nodeFill}`);
  assert.ok(moved <= 2, `the place is held: the diagram moved ${moved} px`);
});

// A rule that names the theme's attribute above the element it styles makes
// the engine walk every element of the document when the theme changes; the
// theme reaches the page as tokens on the root instead. The highlighting
// colours are the exception: the two standard sheets are scoped to their theme.
const THEME_ABOVE = /\[data-theme[^\]]*\]\)?\s*[\s>+~]\s*[^\s,]/;
test('a theme change reaches the page only through tokens on the root, and recolours it', async () => {
  const md = 'Some text.\n';
  const { page } = await open({ host: { files: { '/d/a.md': md }, answers: { cli_file: '/d/a.md' } } });
  await waitInPage(page, () => document.querySelector('#doc p'));
  const themedAbove = await page.evaluate((source) => {
    const above = new RegExp(source);
    const out = [];
    const walk = (rules, sheet) => {
      for (const rule of rules) {
        if (rule.cssRules) walk(rule.cssRules, sheet);
        if (!rule.selectorText || /hljs/.test(rule.selectorText)) continue;
        if (above.test(rule.selectorText)) out.push(`${sheet}: ${rule.selectorText}`);
      }
    };
    for (const sheet of document.styleSheets) {
      if (sheet.href && /\/vendor\//.test(sheet.href)) continue;
      walk(sheet.cssRules, sheet.href || 'inline');
    }
    return out;
  }, THEME_ABOVE.source);
  assert.deepEqual(themedAbove, []);
  const colours = () => page.evaluate(() => {
    const mark = document.createElement('mark');
    mark.className = 'find-hit';
    document.querySelector('#doc p:last-child').append(mark);
    const hit = getComputedStyle(mark).backgroundColor;
    mark.classList.add('active');
    const active = getComputedStyle(mark).backgroundColor;
    mark.remove();
    return {
      hit, active,
    };
  });
  assert.deepEqual(await colours(), { hit: 'rgb(246, 183, 60)', active: 'rgb(11, 124, 109)' });
  await page.click('#btn-theme');
  await waitInPage(page, () => document.documentElement.dataset.theme === 'dark');
  assert.deepEqual(await colours(), { hit: 'rgb(74, 52, 8)', active: 'rgb(246, 183, 60)' });
});

test('a newer notice replaces the text at once and restarts the 2600 ms', async () => {
  const { page } = await open({ beforeLoad: (p) => p.clock.install() });
  await booted(page);
  const state = () => page.evaluate(() => {
    const box = document.getElementById('toast');
    return box && { text: box.textContent, shown: box.classList.contains('show'), count: document.querySelectorAll('#toast').length };
  });
  assert.equal(await state(), null, 'created on first use');
  // Stop the page clock so that only runFor moves it.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.evaluate(() => import('/src/js/toast.js').then((m) => m.toast('first <b>one</b>')));
  assert.deepEqual(await state(), { text: 'first <b>one</b>', shown: true, count: 1 });
  await page.clock.runFor(2000);
  await page.evaluate(() => import('/src/js/toast.js').then((m) => m.toast('second')));
  assert.deepEqual(await state(), { text: 'second', shown: true, count: 1 });
  await page.clock.runFor(2599);
  assert.equal((await state()).shown, true, 'still shown 2599 ms after the second call');
  await page.clock.runFor(2);
  assert.deepEqual(await state(), { text: 'second', shown: false, count: 1 });
});

// The program draws without hardware acceleration, where a backdrop blur is
// not drawn: the header itself must hide the text that scrolls under it.
test('text scrolled under the header does not show through it, in either theme', async () => {
  const text = `# Under\n\n${Array.from({ length: 120 }, (_, i) => `**Line ${i}** — words in bold that would show through a see-through header.`).join('\n\n')}`;
  for (const colorScheme of ['light', 'dark']) {
    const { page, close } = await open({ colorScheme, host: { files: { '/d/u.md': text }, answers: { cli_file: '/d/u.md' } } });
    await waitInPage(page, () => document.querySelector('#meta').textContent !== '');
    const clip = await page.$eval('header', (h) => {
      const r = h.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height - 1 }; // above the border
    });
    const bare = await page.screenshot({ clip });
    await page.evaluate(() => window.scrollTo({ top: 600, behavior: 'instant' }));
    await waitInPage(page, () => window.scrollY === 600);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.ok(bare.equals(await page.screenshot({ clip })), `${colorScheme}: the header looks the same with text under it`);
    await close();
  }
});
