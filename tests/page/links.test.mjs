// Following links: in-page anchors, web and mail addresses, other documents,
// and everything the reader does not open; in host mode, browser mode and for a
// document without a folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc, openBrowserDoc, toastText } from './doc-helpers.mjs';

const shared = useBrowser();

// One link per row; `calls` are the host calls its click makes (beyond none).
const LINKS = [
  { href: '#section', prevented: false, calls: [], toast: null },
  { href: 'https://example.com/a?b=1#c', prevented: true, calls: [['open_external', { url: 'https://example.com/a?b=1#c' }]], toast: null },
  { href: 'HTTP://EXAMPLE.COM', prevented: true, calls: [['open_external', { url: 'HTTP://EXAMPLE.COM' }]], toast: null },
  { href: 'MailTo:someone@example.com', prevented: true, calls: [['open_external', { url: 'MailTo:someone@example.com' }]], toast: null },
  { href: 'other.md#install', prevented: true, calls: [['read_md', { path: '/docs/other.md' }]], toast: null },
  { href: './sub/other.md', prevented: true, calls: [['read_md', { path: '/docs/sub/other.md' }]], toast: null },
  { href: 'D:/notes/x.md', prevented: true, calls: [['read_md', { path: 'D:/notes/x.md' }]], toast: null },
  { href: 'C:\\notes\\y.MARKDOWN', prevented: true, calls: [['read_md', { path: 'C:\\notes\\y.MARKDOWN' }]], toast: null },
  { href: '%E5%9B%BE/Notes.Mdown?x=1', prevented: true, calls: [['read_md', { path: '/docs/图/Notes.Mdown' }]], toast: null },
  { href: 'bad%E5.md', prevented: true, calls: [['read_md', { path: '/docs/bad%E5.md' }]], toast: null },
  // A leading separator stays in the document's folder: the top of a repository, say.
  { href: '/abs/z.md', prevented: true, calls: [['read_md', { path: '/docs/abs/z.md' }]], toast: null },
  { href: '\\abs\\w.md', prevented: true, calls: [['read_md', { path: '/docs/abs\\w.md' }]], toast: null },
  { href: '../up.md', prevented: true, calls: [['read_md', { path: '/up.md' }]], toast: null },
  { href: 'file:///etc/hosts', prevented: true, calls: [], toast: '暂不支持打开：file:///etc/hosts' },
  { href: 'notes.txt', prevented: true, calls: [], toast: '暂不支持打开：notes.txt' },
  { href: 'notes', prevented: true, calls: [], toast: '暂不支持打开：notes' },
  { href: 'ftp://example.com/x', prevented: true, calls: [], toast: '暂不支持打开：ftp://example.com/x' },
];

// Builds a page of links with explicit hrefs (null: none); markdown-it would normalise them.
async function placeLinks(page, hrefs) {
  await page.evaluate((list) => {
    const doc = document.querySelector('#doc');
    doc.innerHTML = list.map((h, i) => `<p><a id="l${i}"><span>link ${i}</span></a></p>`).join('') + '<h2 id="section">S</h2>';
    list.forEach((h, i) => { if (h !== null) doc.querySelector(`#l${i}`).setAttribute('href', h); });
    window.__prevented = [];
    window.addEventListener('click', (e) => window.__prevented.push(e.defaultPrevented));
  }, hrefs);
}

// Clicks link i; the host calls are made during the click, a notice may follow
// the host's answer, so it is waited for when one is expected.
async function clickAndWatch(page, i, expectToast) {
  await page.evaluate(() => { window.__hostCalls.length = 0; document.getElementById('toast')?.remove(); });
  await page.click(`#l${i} span`);
  if (expectToast) await waitInPage(page, () => document.getElementById('toast'));
  return page.evaluate(() => ({
    prevented: window.__prevented.at(-1),
    calls: window.__hostCalls.filter((c) => !c.cmd.startsWith('host:') && !['file_stamp', 'render_md', 'mark_opened'].includes(c.cmd))
      .map((c) => [c.cmd, c.args]),
    toast: document.getElementById('toast')?.textContent ?? null,
  }));
}

test('each kind of link is followed by its rule', async () => {
  // None of the target documents exists, so each open fails with the host's error.
  const { page, errors } = await openHostDoc(shared.browser, shared.server, '# a\n');
  await placeLinks(page, LINKS.map((l) => l.href));
  for (const [i, link] of LINKS.entries()) {
    const read = link.calls[0]?.[0] === 'read_md' && link.calls[0][1].path;
    const wantToast = read ? `打开失败：找不到文件：${read}` : link.toast;
    const got = await clickAndWatch(page, i, wantToast !== null);
    assert.deepEqual(got, { prevented: link.prevented, calls: link.calls, toast: wantToast }, link.href);
  }
  assert.deepEqual(errors, []);
});

test('a document link opens the target in this window, at its top', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '# First\n\n[next](sub/b.md#later)\n', {
    files: { '/docs/sub/b.md': '# Second\n\ntext\n' },
  });
  await page.click('#doc a');
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'Second');
  assert.equal(await page.textContent('#fname'), 'b.md');
  assert.equal(await page.evaluate(() => import('/src/js/state.js').then((m) => m.state.baseDir)), '/docs/sub');
});

test('a document at the root of the file system finds its images and documents in "/"', async () => {
  const { page } = await shared.open({
    host: {
      files: { '/top.md': '# Top\n\n![pic](pic.png)\n\n[next](./next.md) [deep](/sub/deep.md)\n', '/pic.png': 'png', '/next.md': '# Next\n' },
      answers: { take_open_path: '/top.md' },
    },
  });
  await waitInPage(page, () => document.querySelector('#meta').textContent);
  assert.equal(await page.evaluate(() => import('/src/js/state.js').then((m) => m.state.baseDir)), '/');
  assert.match(await page.getAttribute('#doc img', 'src'), /^data:image\/png;base64,/);
  await page.click('#doc a:last-of-type');
  await waitInPage(page, () => document.getElementById('toast')?.textContent);
  assert.equal(await toastText(page), '打开失败：找不到文件：/sub/deep.md');
  await page.click('#doc a:first-of-type');
  await waitInPage(page, () => document.querySelector('#doc h1')?.textContent === 'Next');
  assert.equal(await page.textContent('#fname'), 'next.md');
});

test('a failing open keeps the current document and names the error', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '# First\n\n[gone](gone.md)\n');
  await page.click('#doc a');
  await waitInPage(page, () => document.getElementById('toast')?.textContent);
  assert.equal(await toastText(page), '打开失败：找不到文件：/docs/gone.md');
  assert.equal(await page.textContent('#doc h1'), 'First');
  assert.equal(await page.textContent('#fname'), 'a.md');
});

test('a refused external link shows the error text', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '[web](https://example.com/)\n', {
    answers: { open_external: { reject: '不支持的链接：x' } },
  });
  await page.click('#doc a');
  await waitInPage(page, () => document.getElementById('toast')?.textContent);
  assert.equal(await toastText(page), '打开外链失败：不支持的链接：x');
});

test('in browser mode web links open a new tab without access to the page, and document links say why not', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '# a\n');
  await page.evaluate(() => {
    window.__opened = [];
    window.open = (...args) => { window.__opened.push(args); return null; };
  });
  await placeLinks(page, ['https://example.com/', 'other.md', 'notes.txt']);
  await page.click('#l0 span');
  assert.deepEqual(await page.evaluate(() => window.__opened), [['https://example.com/', '_blank', 'noopener']]);
  await page.click('#l1 span');
  assert.equal(await toastText(page), '浏览器模式下不支持文档间跳转');
  await page.click('#l2 span');
  assert.equal(await toastText(page), '暂不支持打开：notes.txt');
});

test('a document opened without a path cannot follow document links', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, '[next](other.md)\n', { host: {} });
  await page.click('#doc a');
  assert.equal(await toastText(page), '这个文件是从「打开」按钮载入的，解析不到相对路径');
  assert.equal(await page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'read_md').length), 0);
});

test('a link without an href is left to the browser', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, '# a\n');
  await placeLinks(page, [null]);
  const got = await clickAndWatch(page, 0);
  assert.deepEqual(got, { prevented: false, calls: [], toast: null });
});
