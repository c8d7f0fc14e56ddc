// Back and forward: through the documents this page showed and the jumps made
// by links and contents entries, each at its place, by Alt+Left/Alt+Right, the
// header buttons and the host's mouse-button event.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';

const A = '/docs/a.md';
const B = '/docs/b.md';
const shared = useBrowser();

const filler = (tag, n) => Array.from({ length: n }, (_, i) => `${tag} text ${i}`).join('\n\n');
const DOC_A = `# A\n\n[other](b.md) and [down](#far)\n\n${filler('a', 60)}\n\n## Far\n\n${filler('far', 40)}\n`;
const DOC_B = `# B\n\n${filler('b', 80)}\n`;

async function reader() {
  const r = await shared.open({ host: { files: { [A]: DOC_A, [B]: DOC_B }, answers: { cli_file: A } } });
  await waitInPage(r.page, () => document.querySelector('#meta').textContent !== '');
  return r;
}

const buttons = (page) => page.evaluate(() => [document.querySelector('#btn-back').disabled, document.querySelector('#btn-forward').disabled]);
const scrollTo = (page, y) => page.evaluate((top) => window.scrollTo({ top, behavior: 'instant' }), y);
const at = (page, name, y) => waitInPage(page, ([n, top]) => document.title.startsWith(n) && Math.abs(window.scrollY - top) <= 1, [name, y]);

test('back and forward go through documents and in-page jumps, each at its place', async () => {
  const { page, errors } = await reader();
  assert.deepEqual(await buttons(page), [true, true]);

  // An in-page jump, from the top: back returns to the top.
  await page.click('#doc a[href="#far"]');
  await waitInPage(page, () => document.querySelector('#doc h2').getBoundingClientRect().top < 100);
  await waitInPage(page, () => { const y = window.scrollY; return new Promise((ok) => setTimeout(() => ok(window.scrollY === y), 100)); });
  const far = await page.evaluate(() => window.scrollY);
  assert.deepEqual(await buttons(page), [false, true]);

  // To another document, scrolled there, from a place in A.
  await scrollTo(page, 900);
  await page.evaluate(() => import('/src/js/opening.js').then((m) => m.openPath('/docs/b.md')));
  await scrollTo(page, 700);

  await page.keyboard.press('Alt+ArrowLeft');
  await at(page, 'a.md', 900);
  // A DOM click: Playwright's own would scroll the page to the header's button first.
  await page.$eval('#btn-back', (b) => b.click());
  await at(page, 'a.md', 0);
  assert.deepEqual(await buttons(page), [true, false]);

  await page.keyboard.press('Alt+ArrowRight');
  await at(page, 'a.md', 900);
  await page.evaluate(() => window.__HOST__.__emit('nav-button', 'forward'));
  await at(page, 'b.md', 700);
  assert.deepEqual(await buttons(page), [false, true]);

  await page.evaluate(() => window.__HOST__.__emit('nav-button', 'back'));
  await at(page, 'a.md', 900);
  // A new jump from the middle of the trail drops what was ahead of it.
  await page.evaluate(() => import('/src/js/opening.js').then((m) => m.openPath('/docs/b.md')));
  assert.deepEqual(await buttons(page), [false, true]);
  assert.ok(far > 1000);
  assert.deepEqual(errors, []);
});

test('a contents click is a jump too, and Alt+Left in the find input stays with the input', async () => {
  const { page } = await reader();
  await page.click('#toc a');
  await waitInPage(page, () => !document.querySelector('#btn-back').disabled);
  await page.keyboard.press('Control+f');
  await page.keyboard.press('Alt+ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'find-input');
  assert.equal(await page.evaluate(() => document.querySelector('#btn-back').disabled), false, 'nothing went back');
});
