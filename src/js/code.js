// Code blocks: building them with the gutter of line-number buttons, the
// highlighting budget of a render, and the wrap switch (the colouring left for
// later is code-highlight.js, the copying code-copy.js). The code stays one <pre><code> per block; the
// gutter lines up with it through the shared 22 px line height, so a block of
// 10,000 lines costs one string of buttons, not 10,000 wrapped line elements.
import { $, loadPref, savePref } from './state.js';
import { t, onLangChange } from './i18n.js';
import { isBuilding, prepareBeforeShowing } from './reveal.js';
import { showsInParts } from './doc-weight.js';
import { topBlockOf } from './aside.js';
import { esc, knownLanguage, highlighted, newCodeWork, owe, startWork, dropWork, finishWork } from './code-highlight.js';

import { dropTrailingNewline } from './code-copy.js';

export { resumeHighlighting } from './code-highlight.js';
export { copyText, copyLine, lineClicked, copyAllClicked } from './code-copy.js';

const WRAP_KEY = 'tl-wrap';
const LANG_TOKEN = /(?:^|\s)language-([\p{L}\p{N}_+#.-]*)/u;
// Code highlighted during the render itself, in characters: the top of a long
// document. The rest is highlighted right after, the blocks near the reading
// position first, a slice at a time.
const SYNC_HIGHLIGHT_CHARS = 20000;
// An open starts at the top, and a screen holds a few thousand characters of
// code at most: only those are highlighted before it is shown. (A re-render
// lands where the reader is, so it keeps the larger share.)
const OPEN_HIGHLIGHT_CHARS = 4000;

let wrapOn = readWrap();
function readWrap() {
  return loadPref(WRAP_KEY) === '1';
}

function languageOf(code) {
  const m = LANG_TOKEN.exec(code.getAttribute('class') || '');
  return m ? m[1].toLowerCase() : '';
}

function countLines(text) {
  let n = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
  return n;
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

// The code work (code-highlight.js) of the last enhanceCode: what
// startHighlighting, finishHighlighting and highlightingDone speak of.
let lastWork = null;

// Starts highlighting what the render's enhanceCode left plain. The render
// calls it once the document is on screen.
export function startHighlighting(ctx) {
  const work = ctx ? ctx.code : lastWork;
  if (work) startWork(work);
}

// Highlights every block still owed, now.
export function finishHighlighting() {
  if (lastWork) finishWork(lastWork);
}

// Resolves when the code of the last enhanceCode is fully highlighted.
export function highlightingDone() {
  return lastWork?.owed ? lastWork.owed.done : Promise.resolve();
}

// In a document shown a part at a time, the top-level blocks whose code is
// built only when they are first shown (work.unbuilt): building every block of
// a megabyte cost a tenth of a second before the first screen, for code far
// below it. (Diagram sources are still turned into their boxes at once: the
// diagrams step looks for them.) Past work.budget characters of code, blocks
// are shown plain and coloured a slice at a time.
// Rebuilds the <pre> around code into a code block; the diagram box for
// mermaid. Returns what took the <pre>'s place, or null.
function buildCode(work, code, tip, later) {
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
  const deferred = work.budget <= 0 && knownLanguage(lang);
  if (!deferred && knownLanguage(lang)) work.budget -= text.length;
  const { block, code: shown } = buildBlock(text, lang, tip, deferred);
  pre.replaceWith(block);
  if (deferred) later.push({ block, code: shown, text, lang, done: false });
  return block;
}

// Builds the code of a top-level block that waited to be shown; returns the
// code block when it was a <pre> itself, which the block then is.
function buildWaiting(topBlock, ctx) {
  const work = ctx?.code;
  if (!work || !work.unbuilt.delete(topBlock)) return null;
  const tip = tipParts();
  const later = [];
  let replacement = null;
  for (const code of Array.from(topBlock.querySelectorAll('pre > code'))) {
    const pre = code.parentNode;
    const built = buildCode(work, code, tip, later);
    if (pre === topBlock) replacement = built;
  }
  owe(work, later);
  return replacement;
}

prepareBeforeShowing(buildWaiting);

// Rebuilds the code blocks of root (#doc, or a document being built out of
// sight) and hands the highlighting of the rest to later; `opening` for a
// document being opened, shown from its top. The work belongs to `render`, the
// context of the render it is part of (none: a one-off enhancement).
export function enhanceCode(root = $('#doc'), { opening = false, render = { current: () => true } } = {}) {
  if (lastWork) dropWork(lastWork);
  const work = newCodeWork(render);
  render.code = work;
  lastWork = work;
  const building = isBuilding(root);
  work.mayStart = !building;
  work.budget = opening ? OPEN_HIGHLIGHT_CHARS : SYNC_HIGHLIGHT_CHARS;
  const waits = building && showsInParts(root.children.length);
  const codes = Array.from(root.querySelectorAll('pre > code'));
  const tip = tipParts();
  const later = [];
  for (const code of codes) {
    if (waits && languageOf(code) !== 'mermaid') work.unbuilt.add(topBlockOf(code, root));
    else buildCode(work, code, tip, later);
  }
  owe(work, later);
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
