// Code blocks: highlighting, the gutter of line-number buttons, line and block
// copy, and the wrap switch. The code stays one <pre><code> per block; the
// gutter lines up with it through the shared 22 px line height, so a block of
// 10,000 lines costs one string of buttons, not 10,000 wrapped line elements.
import { $, loadPref, savePref } from './state.js';
import { t, onLangChange } from './i18n.js';
import { toast } from './toast.js';
import { nextTask, SLICE_MS, readerBusy, readerIdle } from './tasks.js';
import { isBuilding, prepareBeforeShowing, showsInParts } from './reveal.js';
import { topBlockOf } from './aside.js';

const WRAP_KEY = 'tl-wrap';
const LANG_TOKEN = /(?:^|\s)language-([\p{L}\p{N}_+#.-]*)/u;
const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const FLASH_MS = 200;
const COPIED_MS = 1200;
// Code highlighted during the render itself, in characters: the top of a long
// document. The rest is highlighted right after, the blocks near the reading
// position first, a slice at a time.
const SYNC_HIGHLIGHT_CHARS = 20000;
// An open starts at the top, and a screen holds a few thousand characters of
// code at most: only those are highlighted before it is shown. (A re-render
// lands where the reader is, so it keeps the larger share.)
const OPEN_HIGHLIGHT_CHARS = 4000;

let wrapOn = readWrap();
// The line clicked last, as { block, line }; a Shift-click measures from it.
// Never cleared: a render replaces every block, so an old anchor cannot match.
let lastGutter = null;

function readWrap() {
  return loadPref(WRAP_KEY) === '1';
}

export function esc(s) {
  return String(s).replace(/[&<>"]/g, (c) => ESCAPES[c]);
}

function languageOf(code) {
  const m = LANG_TOKEN.exec(code.getAttribute('class') || '');
  return m ? m[1].toLowerCase() : '';
}

function dropTrailingNewline(text) {
  return text.endsWith('\n') ? text.slice(0, -1) : text;
}

function countLines(text) {
  let n = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

function knownLanguage(lang) {
  const hl = window.hljs;
  return Boolean(hl && lang && hl.getLanguage(lang));
}

function highlighted(text, lang) {
  const hl = window.hljs;
  if (!knownLanguage(lang)) return esc(text);
  try {
    return hl.highlight(text, { language: lang, ignoreIllegals: true }).value;
  } catch {
    return esc(text);
  }
}

// The line tooltip split around its number, so each button is one concatenation.
function tipParts() {
  const mark = '\u0001';
  const parts = t('lineTip', { n: mark }).split(mark);
  return parts.length === 2 ? [esc(parts[0]), esc(parts[1])] : [esc(parts.join('')), null];
}

function gutterHtml(count, [before, after]) {
  let html = '';
  for (let i = 1; i <= count; i++) {
    const title = after === null ? before : before + i + after;
    // One Tab stop for the gutter, the first line; the arrows move from there.
    const stop = i === 1 ? '' : ' tabindex="-1"';
    html += `<button type="button" class="ln" data-line="${i - 1}"${stop} title="${title}">${i}</button>`;
  }
  return html;
}

// With `plain` the code is shown as text for now; highlighting follows.
function buildBlock(text, lang, tip, plain) {
  const block = document.createElement('div');
  block.className = 'codeblock';
  if (lang) {
    const label = document.createElement('span');
    label.className = 'lang';
    label.textContent = lang;
    block.appendChild(label);
  }
  const copy = document.createElement('button');
  copy.type = 'button';
  copy.className = 'copy';
  copy.textContent = t('copy');
  const gutter = document.createElement('div');
  gutter.className = 'gutter';
  gutter.innerHTML = gutterHtml(countLines(text), tip);
  const pre = document.createElement('pre');
  const code = document.createElement('code');
  code.className = 'language-' + lang;
  if (plain) code.textContent = text;
  else code.innerHTML = highlighted(text, lang);
  pre.appendChild(code);
  block.append(copy, gutter, pre);
  return { block, code };
}

// The highlighting still owed to the blocks of the last enhanceCode.
let owed = null;

// Blocks holding find hits wait for the find to close: colouring them would
// take the hits' marks out of the code.
let waiting = [];

function highlightOne(job, entry) {
  if (entry.done) return;
  entry.done = true;
  if (job.observer) job.observer.unobserve(entry.block);
  if (entry.code.querySelector('mark')) {
    waiting.push(entry);
    return;
  }
  entry.code.innerHTML = highlighted(entry.text, entry.lang);
}

// Highlights, from the next task on, the blocks that waited for a find.
export function resumeHighlighting() {
  const entries = waiting.filter((entry) => entry.code.isConnected);
  waiting = [];
  if (!entries.length) return;
  for (const entry of entries) entry.done = false;
  if (owed) {
    owed.entries.push(...entries);
    return;
  }
  owe(entries);
  startHighlighting();
}

// The next block to colour, those near the view first; with nearOnly,
// undefined once none is near (null: none is owed at all).
function nextOwed(job, nearOnly = false) {
  for (const entry of job.near) {
    job.near.delete(entry);
    if (!entry.done) return entry;
  }
  while (job.cursor < job.entries.length && job.entries[job.cursor].done) job.cursor++;
  const entry = job.entries[job.cursor] || null;
  return entry && nearOnly ? undefined : entry;
}

function settle(job) {
  if (job.observer) job.observer.disconnect();
  if (owed === job) owed = null;
  job.resolve();
}

async function highlightLater(job) {
  while (owed === job) {
    await nextTask();
    // Blocks far from the view wait while the reader is busy; one that comes
    // near meanwhile does not.
    await readerIdle(() => job.near.size > 0);
    if (owed !== job) return;
    const started = performance.now();
    do {
      const entry = nextOwed(job, readerBusy());
      if (entry === undefined) break;
      if (!entry) { settle(job); return; }
      highlightOne(job, entry);
    } while (performance.now() - started < SLICE_MS);
  }
}

function owe(entries) {
  let resolve;
  const done = new Promise((r) => { resolve = r; });
  const job = { entries: [], cursor: 0, near: new Set(), observer: null, byBlock: new Map(), done, resolve, started: false };
  if (typeof IntersectionObserver === 'function') {
    job.observer = new IntersectionObserver((seen) => {
      for (const e of seen) if (e.isIntersecting) job.near.add(job.byBlock.get(e.target));
    }, { rootMargin: '100% 0px' });
  }
  owed = job;
  oweMore(job, entries);
}

function oweMore(job, entries) {
  for (const entry of entries) {
    job.entries.push(entry);
    job.byBlock.set(entry.block, entry);
    if (job.observer) job.observer.observe(entry.block);
  }
}

// Starts highlighting what enhanceCode left plain. The render calls it once the
// document is on screen, so that the slices do not delay the render itself.
export function startHighlighting() {
  mayStart = true;
  if (owed && !owed.started) {
    owed.started = true;
    highlightLater(owed);
  }
}

function dropOwed() {
  waiting = [];
  if (owed) settle(owed);
}

// Highlights every block still owed, now.
export function finishHighlighting() {
  const job = owed;
  if (!job) return;
  for (let entry = nextOwed(job); entry; entry = nextOwed(job)) highlightOne(job, entry);
  settle(job);
}

// Resolves when the code of the last enhanceCode is fully highlighted.
export function highlightingDone() {
  return owed ? owed.done : Promise.resolve();
}

// Whether the highlighting of this render may start as soon as more is owed.
let mayStart = false;
// Characters of code this render still highlights at once; past them, blocks
// are shown plain and coloured a slice at a time.
let budget = 0;
// In a document shown a part at a time, the top-level blocks whose code is
// built only when they are first shown: building every block of a megabyte
// cost a tenth of a second before the first screen, for code far below it.
// (Diagram sources are still turned into their boxes at once: the diagrams
// step looks for them.)
let unbuilt = new WeakSet();

// Rebuilds the <pre> around code into a code block; the diagram box for
// mermaid. Returns what took the <pre>'s place, or null.
function buildCode(code, tip, later) {
  const pre = code.parentNode;
  if (!pre.parentNode) return null; // a second <code> of a <pre> already replaced
  const lang = languageOf(code);
  const text = dropTrailingNewline(code.textContent);
  if (lang === 'mermaid') {
    const box = document.createElement('div');
    box.className = 'mermaid';
    box.textContent = text;
    pre.replaceWith(box);
    return box;
  }
  const deferred = budget <= 0 && knownLanguage(lang);
  if (!deferred && knownLanguage(lang)) budget -= text.length;
  const { block, code: shown } = buildBlock(text, lang, tip, deferred);
  pre.replaceWith(block);
  if (deferred) later.push({ block, code: shown, text, lang, done: false });
  return block;
}

function owePlain(later) {
  if (!later.length) return;
  if (owed) { oweMore(owed, later); return; }
  owe(later);
  if (mayStart) startHighlighting();
}

// Builds the code of a top-level block that waited to be shown; returns the
// code block when it was a <pre> itself, which the block then is.
function buildWaiting(topBlock) {
  if (!unbuilt.delete(topBlock)) return null;
  const tip = tipParts();
  const later = [];
  let replacement = null;
  for (const code of Array.from(topBlock.querySelectorAll('pre > code'))) {
    const pre = code.parentNode;
    const built = buildCode(code, tip, later);
    if (pre === topBlock) replacement = built;
  }
  owePlain(later);
  return replacement;
}

prepareBeforeShowing(buildWaiting);

// Rebuilds the code blocks of root (#doc, or a document being built out of
// sight) and hands the highlighting of the rest to later; `opening` for a
// document being opened, shown from its top.
export function enhanceCode(root = $('#doc'), { opening = false } = {}) {
  dropOwed();
  unbuilt = new WeakSet();
  const building = isBuilding(root);
  mayStart = !building;
  budget = opening ? OPEN_HIGHLIGHT_CHARS : SYNC_HIGHLIGHT_CHARS;
  const waits = building && showsInParts(root.children.length);
  const codes = Array.from(root.querySelectorAll('pre > code'));
  const tip = tipParts();
  const later = [];
  for (const code of codes) {
    if (waits && languageOf(code) !== 'mermaid') unbuilt.add(topBlockOf(code, root));
    else buildCode(code, tip, later);
  }
  owePlain(later);
}

// Lines first..last (0-based, inclusive) of text, found by scanning for line
// breaks so a click on a huge block allocates only the copied lines.
function sliceLines(text, first, last) {
  let start = 0;
  for (let i = 0; i < first; i++) {
    const nl = text.indexOf('\n', start);
    if (nl === -1) return '';
    start = nl + 1;
  }
  let end = start;
  for (let i = first; i <= last; i++) {
    const nl = text.indexOf('\n', end);
    if (nl === -1) return text.slice(start);
    end = i === last ? nl : nl + 1;
  }
  return text.slice(start, end);
}

export function copyLine(block, lineIdx, shift) {
  const pre = block.querySelector(':scope > pre');
  const code = pre && pre.querySelector('code');
  if (!code) return;
  let first = lineIdx;
  let last = lineIdx;
  if (shift && lastGutter && lastGutter.block === block) {
    first = Math.min(lastGutter.line, lineIdx);
    last = Math.max(lastGutter.line, lineIdx);
  }
  lastGutter = { block, line: lineIdx };
  copyText(sliceLines(dropTrailingNewline(code.textContent), first, last));
  toast(first === last ? t('copiedLine', { n: lineIdx + 1 }) : t('copiedLines', { a: first + 1, b: last + 1 }));
}

// A click on a line number, routed here by the click dispatcher of #doc.
export function lineClicked(button, shift) {
  const block = button.closest('.codeblock');
  if (!block) return;
  copyLine(block, parseInt(button.getAttribute('data-line'), 10), shift);
  button.classList.add('flash');
  setTimeout(() => button.classList.remove('flash'), FLASH_MS);
}

// A click on a block's copy button, routed here by the click dispatcher of #doc.
export function copyAllClicked(button) {
  const pre = button.parentElement && button.parentElement.querySelector('pre');
  if (!pre) return;
  copyText(pre.innerText);
  button.setAttribute('data-busy', '1');
  button.textContent = t('copied');
  setTimeout(() => {
    button.removeAttribute('data-busy');
    button.textContent = t('copy');
  }, COPIED_MS);
}

function fallbackCopy(text) {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.cssText = 'position:fixed;top:-1000px;left:0;opacity:0';
  document.body.appendChild(area);
  area.select();
  try { document.execCommand('copy'); } catch { /* nothing more to try */ }
  area.remove();
}

export function copyText(text) {
  const clip = navigator.clipboard;
  if (clip && typeof clip.writeText === 'function') {
    let pending;
    try { pending = clip.writeText(text); } catch (err) { pending = Promise.reject(err); }
    return Promise.resolve(pending).catch(() => fallbackCopy(text));
  }
  fallbackCopy(text);
  return Promise.resolve();
}

export function paintWrap() {
  const button = $('#btn-wrap');
  if (!button) return;
  button.classList.toggle('on', wrapOn);
  button.setAttribute('aria-pressed', wrapOn ? 'true' : 'false');
}

onLangChange(paintWrap);

export function applyWrap() {
  document.body.classList.toggle('wrap-code', wrapOn);
  paintWrap();
}

// The stored setting again, as another window may have changed it.
export function readWrapAgain() {
  wrapOn = readWrap();
  applyWrap();
}

function toggleWrap() {
  wrapOn = !wrapOn;
  savePref(WRAP_KEY, wrapOn ? '1' : '0');
  applyWrap();
}

export function initCode() {
  const button = $('#btn-wrap');
  if (button) button.addEventListener('click', toggleWrap);
}
