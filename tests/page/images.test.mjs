// Relative images read through the host and inlined, images left alone, and the
// image viewer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, openBrowserDoc } from './doc-helpers.mjs';

const shared = useBrowser();

// The smallest PNG: one transparent pixel.
const PIXEL = { bytes: [...Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64')] };
const PIXEL_B64 = Buffer.from(PIXEL.bytes).toString('base64');

const images = (page) => page.$$eval('#doc img', (imgs) => imgs.map((img) => ({
  src: img.getAttribute('src'), alt: img.getAttribute('alt'), display: img.style.display,
})));
const assetReads = (page) => page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'read_asset').map((c) => c.args.path));

test('mimeOf maps the extension at the very end of the path', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'x\n');
  const cases = {
    'a.png': 'image/png', 'A.JPG': 'image/jpeg', 'b.jpeg': 'image/jpeg', 'c.gif': 'image/gif',
    'd.webp': 'image/webp', 'e.SVG': 'image/svg+xml', 'f.bmp': 'image/bmp', 'g.ico': 'image/x-icon',
    'h.avif': 'image/avif', 'i.tiff': 'application/octet-stream', 'noext': 'application/octet-stream',
    'dir.png/file': 'application/octet-stream', 'a.png?v=2': 'application/octet-stream',
    '/d/x.tar.png': 'image/png', 'x.constructor': 'application/octet-stream',
  };
  const got = await page.evaluate((paths) => import('/src/js/images.js')
    .then((m) => Object.fromEntries(paths.map((p) => [p, m.mimeOf(p)]))), Object.keys(cases));
  assert.deepEqual(got, cases);
});

test('relative images are read beside the document and inlined; others are left alone', async () => {
  const md = [
    '![han](images/%E5%9B%BE.png)',
    '![dot](./Pic.JPG)',
    '![query](a.png?v=2)',
    '![](missing.gif)',
    '![bad](bad%E5.png)',
    '![web](http://127.0.0.1:9/x.png)',
    '![upper](HTTPS://127.0.0.1:9/y.png)',
    '![data](data:image/png;base64,' + PIXEL_B64 + ')',
  ].join('\n\n');
  const { page, errors } = await openHostDoc(shared.browser, shared.server, md, {
    files: { '/docs/images/图.png': PIXEL, '/docs/Pic.JPG': PIXEL, '/docs/bad%E5.png': PIXEL },
  });
  assert.deepEqual((await assetReads(page)).sort(), [
    '/docs/Pic.JPG', '/docs/a.png?v=2', '/docs/bad%E5.png', '/docs/images/图.png', '/docs/missing.gif',
  ]);
  assert.deepEqual(await images(page), [
    { src: `data:image/png;base64,${PIXEL_B64}`, alt: 'han', display: '' },
    { src: `data:image/jpeg;base64,${PIXEL_B64}`, alt: 'dot', display: '' },
    { src: 'a.png?v=2', alt: 'query (找不到文件：/docs/a.png?v=2)', display: 'none' },
    { src: 'missing.gif', alt: '找不到文件：/docs/missing.gif', display: 'none' },
    { src: `data:image/png;base64,${PIXEL_B64}`, alt: 'bad', display: '' },
    { src: 'http://127.0.0.1:9/x.png', alt: 'web', display: '' },
    { src: 'HTTPS://127.0.0.1:9/y.png', alt: 'upper', display: '' },
    { src: `data:image/png;base64,${PIXEL_B64}`, alt: 'data', display: '' },
  ]);
  const drawn = await page.$eval('#doc img[alt="han"]', (img) => img.complete && img.naturalWidth);
  assert.equal(drawn, 1, 'the inlined image decodes');
  assert.deepEqual(errors, []);
});

test('images are read all at once, and the render waits for the last one', async () => {
  const md = '![a](a.png)\n\n![b](b.png)\n\n![c](c.png)\n';
  const { page } = await openHostDoc(shared.browser, shared.server, '# start\n', { files: { '/docs/a.png': PIXEL, '/docs/b.png': PIXEL } });
  const got = await page.evaluate(async (text) => {
    const host = window.__HOST__;
    const invoke = host.invoke.bind(host);
    const held = [];
    host.invoke = (cmd, args) => (cmd === 'read_asset'
      ? new Promise((ok, no) => held.push(() => invoke(cmd, args).then(ok, no)))
      : invoke(cmd, args));
    const [{ state }, { render }] = await Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')]);
    state.src = text;
    let done = false;
    const rendering = render().then(() => { done = true; });
    while (held.length < 3) await new Promise((ok) => setTimeout(ok, 5));
    const waitingBefore = !done;
    held.pop()();      // c fails
    held.shift()();    // a
    await new Promise((ok) => setTimeout(ok, 20));
    const waitingMiddle = !done;
    held.shift()();    // b
    await rendering;
    return { waitingBefore, waitingMiddle, srcs: [...document.querySelectorAll('#doc img')].map((i) => i.getAttribute('src').slice(0, 15)) };
  }, md);
  assert.deepEqual(got, { waitingBefore: true, waitingMiddle: true, srcs: ['data:image/png;', 'data:image/png;', 'c.png'] });
});

test('a large image named by many links gets one object URL, released once no render shows it', async () => {
  // A pixel with 60 KB after its end: drawn as the pixel, 80 KB of base64, past what goes inline.
  const big = { bytes: [...PIXEL.bytes, ...new Array(60000).fill(0)] };
  const md = '![a](a.png)\n\n![b](b.png)\n\n![c](sub/c.png)\n\n![small](s.png)\n';
  const { page, errors } = await openHostDoc(shared.browser, shared.server, md, {
    files: { '/docs/a.png': big, '/docs/b.png': big, '/docs/sub/c.png': big, '/docs/s.png': PIXEL },
  });
  await waitInPage(page, () => document.querySelectorAll('#doc img[src^="blob:"]').length === 3);
  const srcs = (await images(page)).map((i) => i.src);
  assert.equal(new Set(srcs.slice(0, 3)).size, 1, 'one address for the three');
  assert.equal(srcs[3], `data:image/png;base64,${PIXEL_B64}`, 'a small image stays inline');
  await waitInPage(page, () => [...document.querySelectorAll('#doc img')].every((img) => img.complete && img.naturalWidth === 1));
  const loads = await page.evaluate(async (url) => {
    const load = () => new Promise((ok) => { const img = new Image(); img.onload = () => ok(true); img.onerror = () => ok(false); img.src = url; });
    const before = await load();
    const [{ state }, { render }] = await Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')]);
    state.src = '![small](s.png)\n';
    await render();
    return { before, after: await load() };
  }, srcs[0]);
  assert.deepEqual(loads, { before: true, after: false }, 'the address is released once no image shows it');
  assert.deepEqual(errors, []);
});

test('without a folder or without the host, images keep their sources', async () => {
  const md = '![a](images/a.png)\n';
  for (const host of [undefined, {}]) {
    const { page, close } = await openBrowserDoc(shared.browser, shared.server, md, { host });
    assert.deepEqual(await images(page), [{ src: 'images/a.png', alt: 'a', display: '' }]);
    if (host) assert.deepEqual(await assetReads(page), []);
    await close();
  }
});

test('the viewer shows a clicked image and closes on a click or Escape; a linked image follows its link', async () => {
  const md = '![pic](p.png)\n\n[![linked](p.png)](https://example.com/)\n';
  const { page } = await openHostDoc(shared.browser, shared.server, md, { files: { '/docs/p.png': PIXEL } });
  const viewer = () => page.evaluate(() => {
    const view = document.querySelector('#imgview');
    return { hidden: view.hidden, shown: getComputedStyle(view).display !== 'none', src: view.querySelector('img').getAttribute('src'), alt: view.querySelector('img').alt };
  });
  assert.deepEqual(await viewer(), { hidden: true, shown: false, src: null, alt: '' });

  await page.click('#doc img[alt="pic"]');
  assert.deepEqual(await viewer(), { hidden: false, shown: true, src: `data:image/png;base64,${PIXEL_B64}`, alt: 'pic' });
  await page.click('#imgview img');
  assert.deepEqual(await viewer(), { hidden: true, shown: false, src: null, alt: 'pic' });

  await page.click('#doc img[alt="pic"]');
  await page.keyboard.press('Escape');
  assert.equal((await viewer()).hidden, true);
  assert.equal((await viewer()).src, null);

  await page.click('#doc img[alt="linked"]');
  assert.equal((await viewer()).hidden, true, 'a linked image does not open the viewer');
  const external = await page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'open_external').map((c) => c.args.url));
  assert.deepEqual(external, ['https://example.com/']);
});

test('the viewer in front of everything covers the whole window', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '![pic](p.png)\n', { files: { '/docs/p.png': PIXEL } });
  await page.click('#doc img');
  await waitInPage(page, () => !document.querySelector('#imgview').hidden);
  const box = await page.evaluate(() => {
    const r = document.querySelector('#imgview').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, z: getComputedStyle(document.querySelector('#imgview')).zIndex };
  });
  assert.deepEqual(box, { x: 0, y: 0, w: 1100, h: 820, z: '70' });
});

// Answers read_asset per path from the page, as the backend would for files
// the fake host cannot stage: too large, locked, not an image.
const ASSET_ANSWERS = {
  '/docs/missing.png': { reject: '/docs/missing.png: No such file or directory (os error 2)' },
  '/docs/big.png': { reject: '图片超过 32MB' },
  '/docs/locked.png': { reject: 'Permission denied (os error 13)' },
  '/docs/notes.txt': { resolve: Buffer.from('plain text').toString('base64') },
  '/docs/broken.png': { resolve: Buffer.from('not a picture at all').toString('base64') },
  '/docs/ok.png': { resolve: PIXEL_B64 },
};

async function renderWithAssets(page, md) {
  await page.evaluate(async ({ text, answers }) => {
    const host = window.__HOST__;
    const invoke = host.invoke.bind(host);
    host.invoke = (cmd, args) => {
      const a = cmd === 'read_asset' && answers[args.path];
      if (!a) return invoke(cmd, args);
      return 'reject' in a ? Promise.reject(a.reject) : Promise.resolve(a.resolve);
    };
    const [{ state }, { render }] = await Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')]);
    state.src = text;
    await render();
  }, { text: md, answers: ASSET_ANSWERS });
}

const placeholders = (page) => page.$$eval('#doc .img-failed', (notes) => notes.map((n) => ({
  alt: n.querySelector('.img-failed-alt').textContent,
  why: n.querySelector('.img-failed-why').textContent,
  visible: n.getBoundingClientRect().height > 0,
  hiddenImage: n.previousElementSibling.localName === 'img' && n.previousElementSibling.style.display === 'none',
})));

test('an image that cannot be shown leaves a visible note with its alt text and the true reason', async () => {
  const md = ['![gone](missing.png)', '![huge](big.png)', '![secret](locked.png)', '![text](notes.txt)',
    '![damaged](broken.png)', '![](missing.png)', '![fine](ok.png)'].join('\n\n');
  const cases = {
    'zh-CN': [
      ['gone', '找不到文件：/docs/missing.png'], ['huge', '图片超过 32MB：/docs/big.png'],
      ['secret', '没有权限读取：/docs/locked.png'], ['text', '不是能显示的图片类型：/docs/notes.txt'],
      ['damaged', '不是能显示的图片类型：/docs/broken.png'], ['图片', '找不到文件：/docs/missing.png'],
    ],
    en: [
      ['gone', 'File not found: /docs/missing.png'], ['huge', 'Image over 32 MB, not loaded: /docs/big.png'],
      ['secret', 'Permission denied: /docs/locked.png'], ['text', 'Not an image type that can be shown: /docs/notes.txt'],
      ['damaged', 'Not an image type that can be shown: /docs/broken.png'], ['Image', 'File not found: /docs/missing.png'],
    ],
  };
  const { page } = await openHostDoc(shared.browser, shared.server, '# start\n', { storage: { 'tl-lang': 'zh-CN' } });
  await renderWithAssets(page, md);
  await waitInPage(page, (n) => document.querySelectorAll('#doc .img-failed').length === n, cases['zh-CN'].length);
  for (const [lang, want] of Object.entries(cases)) {
    // A change of language repaints the notes in place.
    await page.evaluate((l) => import('/src/js/i18n.js').then((m) => m.setLang(l)), lang);
    const got = await placeholders(page);
    assert.deepEqual(got.map((p) => [p.alt, p.why]), want, lang);
    assert.ok(got.every((p) => p.visible && p.hiddenImage), lang);
    assert.equal(await page.$eval('#doc img[alt="fine"]', (i) => i.style.display), '');
  }
});
