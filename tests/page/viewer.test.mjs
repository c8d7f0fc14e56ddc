// The viewer: a diagram opens in it like an image, fitted to the window; the
// wheel and Ctrl+= / Ctrl+- / Ctrl+0 zoom around the pointer, a drag moves the
// picture, the page behind stays still; Enter opens a focused picture and
// Escape gives the focus back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, fence } from './doc-helpers.mjs';

const shared = useBrowser();
const filler = Array.from({ length: 40 }, (_, i) => `Line ${i}`).join('\n\n');
const PNG = { bytes: [...Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAIAAADwyuo0AAAAEElEQVR4nGP4z8AARwzIHABvqgf5gNwAKAAAAABJRU5ErkJggg==', 'base64')] };
const DOC = `# Pictures\n\n${fence('mermaid', 'graph LR\n  Alpha-->Beta')}\n![dot](dot.png)\n\n${filler}\n`;

async function reader() {
  const r = await openHostDoc(shared.browser, shared.server, DOC, { files: { '/docs/dot.png': PNG } });
  await waitInPage(r.page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'), undefined, 15000);
  return r;
}

// The picture's box in the window; a diagram's copy is drawn in a shadow root
// of its own, as on the page.
const box = (page) => page.evaluate(() => {
  const el = document.querySelector('#imgview > .drawing, #imgview > img:not([hidden])');
  const r = el.getBoundingClientRect();
  const tag = el.matches('.drawing') ? el.shadowRoot.firstElementChild.tagName : el.tagName;
  return { tag: tag.toLowerCase(), x: r.left, y: r.top, w: r.width, h: r.height };
});
const viewerOpen = (page) => page.evaluate(() => !document.querySelector('#imgview').hidden);

test('a clicked diagram fills the window, zooms around the pointer, moves by a drag and leaves the page still', async () => {
  const { page, errors } = await reader();
  await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
  await page.click('#doc .mermaid');
  await waitInPage(page, () => !document.querySelector('#imgview').hidden);
  const fit = await box(page);
  assert.equal(fit.tag, 'svg');
  assert.deepEqual(await page.evaluate(() => ({
    light: document.querySelectorAll('#imgview style').length,
    own: document.querySelector('#imgview > .drawing').shadowRoot.querySelectorAll('style').length,
  })), { light: 0, own: 1 }, "the copy's style sheet stays in its own shadow root");
  // Fitted: one side fills 94 % of the window, centred.
  assert.ok(Math.abs(fit.w - 1100 * 0.94) < 2 || Math.abs(fit.h - 820 * 0.94) < 2, JSON.stringify(fit));
  assert.ok(Math.abs(fit.x + fit.w / 2 - 550) < 2 && Math.abs(fit.y + fit.h / 2 - 410) < 2);

  // The wheel zooms in around the pointer: the point under it stays there.
  const px = fit.x + fit.w * 0.25;
  const py = fit.y + fit.h * 0.5;
  await page.mouse.move(px, py);
  await page.mouse.wheel(0, -300);
  await waitInPage(page, (w) => document.querySelector('#imgview > .drawing').getBoundingClientRect().width > w * 1.5, fit.w);
  const zoomed = await box(page);
  const fx = (px - zoomed.x) / zoomed.w;
  assert.ok(Math.abs(fx - 0.25) < 0.01, `the point under the pointer moved to ${fx}`);
  assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page behind did not scroll');

  // Ctrl+- zooms out around the pointer, Ctrl+0 fits again.
  await page.keyboard.press('Control+Minus');
  const out = await box(page);
  assert.ok(out.w < zoomed.w && Math.abs((px - out.x) / out.w - 0.25) < 0.01);
  await page.keyboard.press('Control+Equal');
  assert.ok(Math.abs((await box(page)).w - zoomed.w) < 1);
  await page.keyboard.press('Control+0');
  assert.deepEqual(await box(page), fit);
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--base').trim()), '16px', 'the page zoom is left alone');

  // A drag moves the picture and does not close the viewer; a click does.
  await page.mouse.move(550, 410);
  await page.mouse.down();
  await page.mouse.move(600, 440, { steps: 5 });
  await page.mouse.up();
  const moved = await box(page);
  assert.deepEqual([Math.round(moved.x - fit.x), Math.round(moved.y - fit.y)], [50, 30]);
  assert.equal(await viewerOpen(page), true);
  await page.mouse.click(550, 410);
  assert.equal(await viewerOpen(page), false);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#imgview .drawing').length), 0);
  assert.deepEqual(errors, []);
});

test('pictures take the focus: Enter opens the viewer, Escape closes it and gives the focus back', async () => {
  const { page } = await reader();
  for (const selector of ['#doc .mermaid', '#doc img']) {
    await page.focus(selector);
    await page.keyboard.press('Enter');
    assert.equal(await viewerOpen(page), true, selector);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'imgview');
    assert.deepEqual(await page.evaluate(() => ['header', '.layout'].map((s) => document.querySelector(s).inert)), [true, true],
      'the page behind is out of reach');
    // Keys are the viewer's while it is open: the page does not scroll.
    await page.keyboard.press('PageDown');
    await page.keyboard.press('Escape');
    assert.equal(await viewerOpen(page), false);
    assert.equal(await page.evaluate((sel) => document.activeElement === document.querySelector(sel), selector), true);
  }
  // An image is fitted only down to the window: the 4×2 picture keeps its size.
  await page.click('#doc img');
  await waitInPage(page, () => document.querySelector('#imgview > img').style.visibility === '');
  const img = await box(page);
  assert.deepEqual([img.tag, img.w, img.h], ['img', 4, 2]);
});
