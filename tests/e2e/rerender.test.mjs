// Theme changes in quick succession in the real program: each one renders the
// document again while the diagrams of the one before are still being drawn.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

const fence = (lang, body) => '```' + lang + '\n' + body + '\n```\n';

// Six diagrams among text, code and maths, long enough to be read far down.
const DOC = Array.from({ length: 6 }, (_, i) => [
  `## Part ${i}`,
  ...Array.from({ length: 6 }, (_, k) => `Paragraph ${k} of part ${i}, with $x_${i}^${k}$ in it: ${'words to read '.repeat(14)}`),
  fence('js', `const part${i} = ${i};\nconsole.log(part${i});`),
  fence('mermaid', `graph TD\n  P${i}a[Part ${i}] --> P${i}b[Next]`),
].join('\n\n')).join('\n\n');

// Every top-level block of the document, as kind and text, with what enhances it.
const blocks = (drv) => drv.eval(() => [...document.querySelector('#doc').children].map((el) => {
  if (el.classList.contains('mermaid')) return `diagram ${el.shadowRoot?.querySelector('svg') ? 'drawn' : 'NOT DRAWN'}`;
  if (el.classList.contains('codeblock')) return `code ${el.querySelectorAll('.gutter .ln').length} lines ${el.querySelector('.hljs-keyword') ? 'coloured' : 'plain'}`;
  const maths = el.querySelectorAll('.katex').length;
  return `${el.localName} ${maths ? `${maths} formula` : ''} ${el.textContent.replace(/\s+/g, ' ').slice(0, 24)}`;
}));

// The block at the reading line and where its top is.
const reading = (drv) => drv.eval(() => {
  const children = [...document.querySelector('#doc').children];
  const at = children.findIndex((b) => b.getBoundingClientRect().bottom > 120);
  return { at, top: Math.round(children[at].getBoundingClientRect().top), y: window.scrollY };
});

test('three theme changes 50 ms apart end with every block present and enhanced, at the same reading position', async (t) => {
  const d = await desktop(t, { files: { 'diagrams.md': DOC } });
  const drv = await d.driver([d.path('diagrams.md')], { env: PAGE_ENV });
  await d.waitForTitle('diagrams.md' + TITLE_SUFFIX);
  // Every diagram drawn, and every block shown (a document of this size shows
  // its first screens first and the rest in the background).
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''
    && [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length === 6 && !document.querySelector('#doc.partial')), { what: 'the first render' });
  const before = await blocks(drv);
  assert.equal(before.filter((b) => b === 'diagram drawn').length, 6, before.join('\n'));

  await drv.eval(() => { window.__pageModules['js/pipeline.js'].jumpTo(2500); return true; });
  await waitFor(() => drv.eval(() => window.scrollY === 2500), { what: 'the jump to 2500' });
  const place = await reading(drv);

  const theme = await drv.eval(() => document.documentElement.dataset.theme);
  await drv.eval(() => new Promise((done) => {
    const button = document.querySelector('#btn-theme');
    button.click();
    setTimeout(() => {
      button.click();
      setTimeout(() => {
        button.click();
        // Drawn before the last change: whatever is drawn after it is its render's.
        [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).forEach((svg) => svg.setAttribute('data-before', ''));
        done(true);
      }, 50);
    }, 50);
  }));
  await waitFor(() => drv.eval(() => [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length === 6
    && ![...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).some((svg) => svg.hasAttribute('data-before')) && !document.querySelector('#doc.partial')),
  { what: 'the diagrams and blocks of the last render' });

  assert.notEqual(await drv.eval(() => document.documentElement.dataset.theme), theme, 'three changes flip the theme');
  assert.deepEqual(await blocks(drv), before);
  assert.deepEqual(await reading(drv), place);
});
