// Opening a document: read by path through the host or taken from a file the
// reader picked, decoded, named, then handed to the render. What else an open
// sets going (the recent list, the change watch) registers for the hooks below,
// so this module knows nothing of it.
import { state, $ } from './state.js';
import { hasHost, readMd, markOpened, winSetTitle } from './host.js';
import { t, onLangChange } from './i18n.js';
import { render } from './pipeline.js';
import { mark } from './timeline.js';
import { afterNextPaint } from './tasks.js';
import { headOf, headLeastFor } from './doc-head.js';
import { splitPath } from './paths.js';
import { visibleText } from './visible-text.js';

const PRODUCT = 'Tallowen.md';

const openingHooks = [];
const openedHooks = [];
let landing = () => {};

// fn({ path, how }) runs when an open starts: before the host reads a path, or
// once a picked file (path '') is read and is about to replace the open
// document. `how` is the options the open was asked with.
export function onOpening(fn) {
  openingHooks.push(fn);
}

// fn({ path, name, how }) runs once an opened document is rendered; path is ''
// for a file that came without one (browser mode, a drop into a page without
// the host).
export function onOpened(fn) {
  openedHooks.push(fn);
}

// fn({ path, how }) puts the view where a document opened by path is to be
// read, once it is rendered and before the opened hooks run.
export function setLanding(fn) {
  landing = fn;
}

// A UTF-16 byte-order mark, little or big end first, means UTF-16.
function utf16Of(bytes) {
  if (bytes.length < 2) return null;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  return null;
}

// Files come as UTF-8, as UTF-16 with its byte-order mark or, from older
// Chinese editors, as GBK/GB18030; decoding never fails.
export function decode(buffer) {
  let text;
  const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
  const utf16 = utf16Of(bytes);
  if (utf16) {
    text = new TextDecoder(utf16).decode(bytes);
    return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  }
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(buffer);
  } catch {
    let gb = null;
    try { gb = new TextDecoder('gb18030'); } catch { /* runtime without GB18030 */ }
    text = gb ? gb.decode(buffer) : new TextDecoder('utf-8').decode(buffer);
  }
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// A path keeps bytes that are not UTF-8 as lone surrogates U+DC80–U+DCFF
// (docs/bridge.md, "Paths"); on screen each shows as the replacement character,
// and controls and direction marks as escapes.
export function readable(text) {
  return visibleText(String(text).replace(/[\uDC80-\uDCFF]/gu, '\uFFFD'));
}

export function applyName(fileName) {
  const name = readable(fileName);
  state.name = name;
  const title = `${name} — ${PRODUCT}`;
  document.title = title;
  if (hasHost) {
    // Only the task bar entry depends on it; a failing host must not stop the open.
    try { winSetTitle(title).catch(() => {}); } catch { /* ignored */ }
  }
  $('#fname').textContent = name;
  $('#drop').style.display = 'none';
  $('#recent').hidden = true;
  document.body.classList.remove('is-empty');
}

onLangChange(() => {
  if (!state.name) $('#fname').textContent = t('untitled');
});

// Renders the document just read, from the top. A long one shows its head
// first, drawn before the whole is rendered in its place, unless `whole`;
// shown() runs once the first screen is in the page.
async function renderOpened(shown, whole = false) {
  const head = whole ? null : headOf(state.src, headLeastFor(window.innerWidth, window.innerHeight, state.zoom));
  if (head !== null) {
    const headRender = await render({ fromTop: true, head });
    if (!headRender) return;
    shown();
    await afterNextPaint();
    if (!headRender.current()) return;
  }
  await render({ fromTop: head === null, afterHead: head !== null });
  shown();
}

// Opens the document at path; options.shown() runs as soon as its first
// screen is in the page, which for a long document is before it is all there.
// options.whole: nothing is shown before the whole document, for a caller
// that puts the view back where the reader was once it is.
// options.land: where the view goes: 'remembered' (where the reader left this
// document, or the heading options.fragment names), 'kept' (the caller puts
// it back itself), or a place { index, offset } (place.js).
export function openPath(path, how = {}) {
  const { shown = () => {}, whole = false } = how;
  if (!hasHost) return Promise.reject(new Error(t('browserNoPath')));
  for (const hook of openingHooks) hook({ path, how });
  return readMd(path).then(async (bytes) => {
    mark('read_md');
    state.src = decode(bytes);
    state.path = path;
    const { name, baseDir } = splitPath(path);
    state.baseDir = baseDir;
    applyName(name);
    // The window counts as showing a document from its first screen on: the
    // host makes the next window ready a few seconds after this, and after a
    // long document's whole render that work came once the page had gone
    // quiet, keeping two cores busy seconds longer (a 10 MB manual: from
    // 8 s to 11 s after the launch).
    let marked = false;
    const markOnce = () => {
      if (marked) return;
      marked = true;
      markOpened().catch(() => {});
    };
    await renderOpened(() => { markOnce(); shown(); }, whole);
    if (state.path === path) landing({ path, how });
    for (const hook of openedHooks) hook({ path, name, how });
    markOnce();
  });
}

export async function openFile(file) {
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  state.src = decode(bytes);
  state.path = '';
  state.baseDir = '';
  for (const hook of openingHooks) hook({ path: '', how: {} });
  applyName(file.name);
  await renderOpened(() => {});
  for (const hook of openedHooks) hook({ path: '', name: file.name, how: {} });
  if (hasHost) markOpened().catch(() => {});
}
