// The reading workflows in the real program, driven by real keys and mouse
// (xdotool): follow mode through twenty writes on disk, the place kept across
// a restart, Alt+Left and the mouse's back button back to the previous
// document at its place, and a diagram opened in the viewer and zoomed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click, screenPoint } from './pointer.mjs';

// The working copy of the page instead of the embedded one, when asked for.
const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};

const paragraphs = (tag, n) => Array.from({ length: n }, (_, i) => `${tag} paragraph ${i}. ${'Words to read. '.repeat(6)}`).join('\n\n');

async function openDoc(t, files, first) {
  const d = await desktop(t, { files });
  const drv = await d.driver([d.path(first)], { env: PAGE_ENV });
  const id = await d.waitForTitle(first + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render to finish' });
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the revealed window to take the focus' });
  return { d, drv, id };
}

const key = (d, combo) => d.x('xdotool', ['key', '--clearmodifiers', combo]);
const scrollY = (drv) => drv.eval(() => Math.round(window.scrollY));
const jump = (drv, y) => drv.eval((top) => {
  const root = document.documentElement;
  root.style.scrollBehavior = 'auto';
  window.scrollTo(0, top);
  root.style.scrollBehavior = '';
  return Math.round(window.scrollY);
}, y);
// The text of the paragraph at the top of the view, below the header.
const topText = (drv) => drv.eval(() => [...document.querySelectorAll('#doc p')]
  .find((p) => p.getBoundingClientRect().bottom > 80)?.textContent.split('.')[0] ?? null);

test('follow mode shows the last of twenty writes at the same place, and the end of a growing file', async (t) => {
  const { d, drv, id } = await openDoc(t, { 'a.md': `# Log\n\n${paragraphs('v00', 80)}\n` }, 'a.md');
  await click(d, drv, id, '#btn-follow');
  await waitFor(() => drv.eval(() => document.querySelector('#btn-follow').getAttribute('aria-pressed') === 'true'), { what: 'follow mode on' });

  await jump(drv, 2500);
  const place = await topText(drv);
  assert.match(place, /^v00 paragraph \d+$/);
  // Twenty versions of one length, written as fast as the disk takes them.
  for (let i = 1; i <= 20; i++) await writeFile(d.path('a.md'), `# Log\n\n${paragraphs(`v${String(i).padStart(2, '0')}`, 80)}\n`);
  await waitFor(() => drv.eval(() => document.querySelector('#doc').textContent.includes('v20 paragraph 0')),
    { timeout: 10000, interval: 100, what: 'the last version' });
  assert.equal(await topText(drv), place.replace('v00', 'v20'), 'the same paragraph at the top');
  assert.equal(await drv.eval(() => document.querySelector('#filebar').hidden), true, 'no notice while following');

  // At the end, a growing file keeps the reader at its end.
  await key(d, 'End');
  await waitFor(() => drv.eval(() => window.scrollY + innerHeight >= document.documentElement.scrollHeight - 4), { what: 'the end' });
  for (let n = 90; n <= 110; n += 10) {
    await writeFile(d.path('a.md'), `# Log\n\n${paragraphs('v20', n)}\n`);
    await waitFor(() => drv.eval((k) => document.querySelector('#doc').textContent.includes(`v20 paragraph ${k - 1}.`), n),
      { timeout: 10000, interval: 100, what: `the file grown to ${n} paragraphs` });
    await waitFor(() => drv.eval(() => window.scrollY + innerHeight >= document.documentElement.scrollHeight - 4),
      { timeout: 3000, what: 'the view at the new end' });
  }
});

test('a restart returns to the block the reader left', async (t) => {
  const d = await desktop(t, { files: { 'a.md': `# Kept\n\n${paragraphs('k', 120)}\n` } });
  const first = await d.driver([d.path('a.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => first.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render' });
  await waitFor(async () => (await d.activeWindow()) === id, { what: 'the focus' });
  await click(d, first, id, '#doc h1');
  for (let i = 0; i < 6; i++) await key(d, 'Next');
  await waitFor(async () => (await scrollY(first)) > 2000, { what: 'PageDown to move the view' });
  await waitFor(() => first.eval(() => new Promise((done) => {
    const y = window.scrollY;
    setTimeout(() => done(window.scrollY === y), 200);
  })), { what: 'the view to rest' });
  const left = await topText(first);
  // Written within a second of the last scroll.
  await waitFor(() => first.eval(() => {
    const [entry] = JSON.parse(localStorage.getItem('tl-places') || '[]');
    const place = window.__pageModules['js/reading-place.js'].readingPlace();
    return Boolean(entry && place && entry.index === place.blockIndex);
  }), { timeout: 5000, what: 'the place written' });
  await first.close();

  const again = await d.driver([d.path('a.md')], { env: PAGE_ENV });
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(async () => (await topText(again)) === left, { timeout: 10000, what: `the view back at "${left}"` });
});

test('Alt+Left and the mouse back button return to the previous document at its place', async (t) => {
  const files = { 'a.md': `# A\n\n[to b](b.md)\n\n${paragraphs('a', 80)}\n\n[also b](./b.md)\n\n${paragraphs('a2', 20)}\n`, 'b.md': `# B\n\n${paragraphs('b', 60)}\n` };
  const { d, drv, id } = await openDoc(t, files, 'a.md');
  // The link is far down: clicked once the background has laid it out.
  await waitFor(() => drv.eval(() => document.querySelector('#doc a[href="./b.md"]').getClientRects().length > 0), { what: 'the link laid out' });
  const link = await screenPoint(d, drv, id, '#doc a[href="./b.md"]');
  const y = await scrollY(drv);
  await d.x('xdotool', ['mousemove', '--sync', String(link.x), String(link.y), 'click', '1']);
  await d.waitForTitle('b.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#doc').textContent.includes('b paragraph 0')), { what: 'b.md shown' });
  assert.ok(y > 1000, `the link was ${y} px down`);

  await key(d, 'alt+Left');
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(async () => Math.abs((await scrollY(drv)) - y) <= 2, { what: `a.md back at ${y}` });

  await key(d, 'alt+Right');
  await d.waitForTitle('b.md' + TITLE_SUFFIX);
  const p = await screenPoint(d, drv, id, '#doc h1');
  await d.x('xdotool', ['mousemove', '--sync', String(p.x), String(p.y), 'click', '8']);
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(async () => Math.abs((await scrollY(drv)) - y) <= 2, { what: `a.md back at ${y} by the mouse` });
});

test('a clicked diagram opens in the viewer and zooms with the wheel', async (t) => {
  const doc = `# Diagram\n\n\`\`\`mermaid\ngraph LR\n  Alpha-->Beta\n\`\`\`\n\n${paragraphs('d', 30)}\n`;
  const { d, drv, id } = await openDoc(t, { 'a.md': doc }, 'a.md');
  await waitFor(() => drv.eval(() => Boolean(document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'))), { timeout: 15000, what: 'the diagram drawn' });
  await click(d, drv, id, '#doc .mermaid');
  await waitFor(() => drv.eval(() => !document.querySelector('#imgview').hidden), { what: 'the viewer open' });
  const width = () => drv.eval(() => document.querySelector('#imgview > .drawing').shadowRoot.querySelector('svg').getBoundingClientRect().width);
  const fitted = await width();
  const inner = await drv.eval(() => innerWidth);
  assert.ok(fitted > inner * 0.5, `fitted to the window: ${fitted} of ${inner}`);
  const y = await scrollY(drv);
  for (let i = 0; i < 3; i++) await d.x('xdotool', ['click', '4']);
  await waitFor(async () => (await width()) > fitted * 1.2, { what: 'the wheel to zoom in' });
  assert.equal(await scrollY(drv), y, 'the page behind did not scroll');
  await key(d, 'Escape');
  await waitFor(() => drv.eval(() => document.querySelector('#imgview').hidden), { what: 'Escape to close' });
  assert.equal(await drv.eval(() => document.activeElement.classList.contains('mermaid')), true, 'the focus is back on the diagram');
});
