// Opening a Markdown document in the reader for page tests, in either mode, and
// watching what the page copies.
import { openReader, waitInPage } from './harness.mjs';
import { entryInColumn, entrySelector, listSize, scrollColumnTo } from './contents-view.mjs';

export const DOC_PATH = '/docs/a.md';

// Records every clipboard write in window.__copied while still writing for real.
async function recordCopies(page) {
  await page.addInitScript(() => {
    window.__copied = [];
    const clip = navigator.clipboard;
    if (!clip || !clip.writeText) return;
    const write = clip.writeText.bind(clip);
    clip.writeText = (text) => { window.__copied.push(text); return write(text); };
  });
}

// Waits until the render of the current document has finished (the meta line is
// written last) and returns the reader.
async function waitRendered(reader, before = '') {
  await waitInPage(reader.page, (old) => {
    const meta = document.querySelector('#meta').textContent;
    return meta && meta !== old;
  }, before, 15000);
  return reader;
}

// Host mode: the document is /docs/a.md, handed over by take_open_path.
//   files: more files the fake host serves (images, other documents)
//   answers: fixed command answers (merged over the hand-over)
export async function openHostDoc(browser, server, md, { files = {}, answers = {}, storage, viewport, locale } = {}) {
  const reader = await openReader(browser, server, {
    host: { files: { [DOC_PATH]: md, ...files }, answers: { take_open_path: DOC_PATH, ...answers } },
    storage, viewport, locale,
    beforeLoad: recordCopies,
  });
  return waitRendered(reader);
}

// Browser mode: the document comes in through the file input, without a path.
//   host: a fake host config, for a host-mode page whose document has no folder
export async function openBrowserDoc(browser, server, md, { name = 'a.md', host, storage, viewport, locale } = {}) {
  const reader = await openReader(browser, server, { host, storage, viewport, locale, beforeLoad: recordCopies });
  await reader.page.setInputFiles('#file', { name, mimeType: 'text/markdown', buffer: Buffer.from(md) });
  return waitRendered(reader);
}

// Replaces the open document's text and renders it again, as a reload would.
export async function rerender(reader, md) {
  const before = await reader.page.textContent('#meta');
  await reader.page.evaluate((text) => Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')])
    .then(([{ state }, { render }]) => { state.src = text; return render(); }), md);
  return before;
}

// Waits until every block of the open document is shown: a long document is
// shown a part at a time, and while it is, blocks shown above the view move
// the scroll position under a test that reads it.
export async function shownWhole(page, timeout = 30000) {
  await page.evaluate(async () => { window.__reveal = await import('/src/js/reveal.js'); });
  await waitInPage(page, () => window.__reveal.allRevealed(), undefined, timeout);
}

export const copies = (page) => page.evaluate(() => window.__copied.slice());
export const toastText = (page) => page.evaluate(() => document.getElementById('toast')?.textContent ?? null);
export const fence = (lang, body) => '```' + lang + '\n' + body + '\n```\n';

// How many entries the contents list holds: only those near the column's view
// are in the page, each saying its place in the whole.
export const contentsSize = (page) => page.evaluate(listSize);

// The selector of the contents entry of heading `index` (from 0), once the
// column has been scrolled to it and it is listed in the column's view.
export async function contentsEntry(page, index) {
  const selector = entrySelector(index);
  await page.evaluate(scrollColumnTo, index);
  await waitInPage(page, entryInColumn, selector);
  return selector;
}
