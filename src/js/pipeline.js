// Loading a document and turning its Markdown into the enhanced page: read, decode,
// name, render (backend or built-in), then code, maths, contents, diagrams, images.
import { state, $, $$ } from './state.js';
import { hasHost, invoke, winSetTitle } from './host.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { enhanceCode, startHighlighting } from './code.js';
import { buildToc } from './toc.js';
import { inlineImages } from './images.js';
import { clearFind } from './find.js';
import { hideFileBar, stopWatch, startWatch } from './watch.js';
import { pushRecent } from './recent.js';
import { updateActive } from './toc.js';
import { beginBuild, finishBuild, revealTo, readingPlace } from './reveal.js';
import { setAside } from './aside.js';
import { paintAlerts } from './alerts.js';
import { alertBlocks } from './md-alerts.js';
import { nextTask, SLICE_MS } from './tasks.js';

const PRODUCT = 'Tallowen.md';

// The built-in renderer: browser mode, and the fallback when the backend cannot render.
const md = typeof window.markdownit === 'function'
  ? alertBlocks(window.markdownit({ html: false, linkify: true, breaks: false, typographer: false }))
  : null;

const MATH_OPTIONS = {
  delimiters: [
    { left: '$$', right: '$$', display: true },
    { left: '$', right: '$', display: false },
    { left: '\\(', right: '\\)', display: false },
    { left: '\\[', right: '\\]', display: true },
  ],
  ignoredTags: ['script', 'noscript', 'style', 'textarea', 'pre', 'code'],
  ignoredClasses: ['mermaid'],
  throwOnError: false,
};

// Files come as UTF-8 or, from older Chinese editors, as GBK/GB18030; decoding never fails.
export function decode(buffer) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(buffer);
  } catch {
    let gb = null;
    try { gb = new TextDecoder('gb18030'); } catch { /* runtime without GB18030 */ }
    text = gb ? gb.decode(buffer) : new TextDecoder('utf-8').decode(buffer);
  }
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// Splits an absolute path of either platform into the file name and its folder.
export function splitPath(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const name = path.slice(cut + 1) || path;
  const baseDir = cut < 0 ? '' : path.slice(0, cut);
  return { name, baseDir };
}

export function applyName(name) {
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

// Lands at once: the page scrolls smoothly by default, which would animate a load.
export function jumpTo(y) {
  const root = document.documentElement;
  const before = root.style.scrollBehavior;
  root.style.scrollBehavior = 'auto';
  revealTo(y);
  window.scrollTo(0, y);
  root.style.scrollBehavior = before;
}

// An empty file renders nothing, so without this the previous document would
// stay on screen under the new file's name.
function showEmptyDocument() {
  if (state.src) return;
  $('#doc').replaceChildren();
  $('#meta').textContent = '';
}

export function openPath(path) {
  if (!hasHost) return Promise.reject(new Error(t('browserNoPath')));
  hideFileBar();
  return invoke('read_md', { path }).then(async (bytes) => {
    state.src = decode(bytes);
    state.path = path;
    const { name, baseDir } = splitPath(path);
    state.baseDir = baseDir;
    applyName(name);
    jumpTo(0);
    showEmptyDocument();
    await render();
    pushRecent(path, name);
    startWatch();
    invoke('mark_opened').catch(() => {});
  });
}

export async function openFile(file) {
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  state.src = decode(bytes);
  state.path = '';
  state.baseDir = '';
  stopWatch();
  hideFileBar();
  applyName(file.name);
  jumpTo(0);
  showEmptyDocument();
  await render();
  if (hasHost) invoke('mark_opened').catch(() => {});
}

export async function toHtml() {
  if (!hasHost) return md.render(state.src);
  try {
    return await invoke('render_md', { text: state.src });
  } catch (e) {
    console.warn('[render_md]', e);
    toast(t('renderFallback'));
    return md.render(state.src);
  }
}

function typesetIn(el) {
  try {
    window.renderMathInElement(el, MATH_OPTIONS);
  } catch (e) {
    console.warn('[katex]', e);
  }
}

// Blocks the typesetter would walk: not an ignored element itself, and holding
// a character every delimiter starts with. Most of a long document holds
// neither, and testing its text is far cheaper than the typesetter's walk.
function mayHoldMath(el) {
  if (MATH_OPTIONS.ignoredTags.includes(el.localName)) return false;
  if (MATH_OPTIONS.ignoredClasses.some((c) => el.classList.contains(c))) return false;
  const text = el.textContent;
  return text.includes('$') || text.includes('\\');
}

let mathJob = 0;

// Typesets block by block; on a large document the rest continues in later
// tasks, and the returned promise resolves when every block is done.
export function renderMath() {
  const root = $('#doc');
  if (typeof window.renderMathInElement !== 'function' || !root) return undefined;
  const id = ++mathJob;
  // Loose text right under #doc (no renderer emits it) goes the plain way.
  for (const node of root.childNodes) {
    if (node.nodeType === Node.TEXT_NODE && node.data.trim()) { typesetIn(root); return undefined; }
  }
  const blocks = Array.from(root.children);
  let i = 0;
  const slice = () => {
    const started = performance.now();
    for (; i < blocks.length && performance.now() - started < SLICE_MS; i++) {
      if (mayHoldMath(blocks[i])) typesetIn(blocks[i]);
    }
    return i >= blocks.length;
  };
  if (slice()) return undefined;
  return (async () => {
    do {
      await nextTask();
      if (id !== mathJob) return;
    } while (!slice());
  })();
}

// The first diagram and the first formula of a page's life pay for the
// libraries' own set-up (about 0.4 s for Mermaid in the webview). Paid while
// the backend renders, it costs the reader nothing. Diagrams wait for it:
// Mermaid keeps its parse state in globals, so two renders must not overlap.
let warming = null;

function warmUp(src) {
  if (warming) return;
  warming = Promise.resolve();
  if (window.katex && (src.includes('$') || src.includes('\\'))) {
    try { window.katex.renderToString('x^2', { throwOnError: false }); } catch { /* typesetting reports its own */ }
  }
  if (window.mermaid && src.includes('mermaid')) {
    warming = window.mermaid.render('tl-warm-up', 'graph TD\n  A-->B').then(() => {}, () => {});
  }
}

// The diagrams of the last render still being drawn; the next waits for them.
let drawing = Promise.resolve();

// One diagram at a time, each drawn with the rest of the document set aside:
// measuring its labels then lays out that one block instead of the whole
// document, and the thread is handed back between diagrams.
export function renderMermaid() {
  const nodes = [...$$('#doc .mermaid')];
  if (!nodes.length || !window.mermaid) return Promise.resolve();
  const doc = $('#doc');
  const run = drawing.then(() => warming).then(async () => {
    const aside = setAside(nodes, doc);
    for (const node of nodes) {
      if (!aside.show(node)) return; // a newer render replaced the document
      try {
        await window.mermaid.run({ nodes: [node] });
      } catch (e) {
        console.warn('[mermaid]', e);
      }
      await nextTask();
    }
    aside.restore();
  });
  drawing = run;
  return run;
}

// One pass over the source; documents reach 64 MiB, so no regex match arrays.
export function countText(src) {
  let cjk = 0;
  let words = 0;
  let inWord = false;
  for (let i = 0; i < src.length; i++) {
    const c = src.charCodeAt(i);
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122)) {
      if (!inWord) words++;
      inWord = true;
    } else {
      inWord = false;
      if (c >= 0x4e00 && c <= 0x9fa5) cjk++;
    }
  }
  return { cjk, words, minutes: Math.max(1, Math.round(cjk / 400 + words / 220)) };
}

export function updateMeta(ms) {
  const { cjk, words, minutes } = countText(state.src);
  state.lastMs = ms;
  $('#meta').textContent = t('meta', { n: (cjk + words).toLocaleString(), m: minutes, ms: Math.round(ms) });
}

// Characters of HTML past which setting it takes a noticeable part of a second.
const LONG_HTML = 4 << 20;

// Bumped by every render: a render overtaken by a newer one stops at its next
// wait instead of writing over the newer document.
let renderId = 0;

// Per-step times of the last render, for the benchmarks.
export const renderSteps = {};

export async function render() {
  if (!state.src) return;
  const id = ++renderId;
  const current = () => id === renderId;
  clearFind();
  $('#find-count').textContent = '0/0';
  $('#findbar').hidden = true;
  const start = performance.now();
  let lapAt = start;
  const lap = (step) => { const now = performance.now(); renderSteps[step] = Math.round(now - lapAt); lapAt = now; };
  const pending = toHtml();
  warmUp(state.src);
  const html = await pending;
  // A long document's answer took its own while to arrive and decode, and
  // setting it and preparing its code are the next long steps: the window
  // answers input between them. A short one goes straight through.
  const long = html.length > LONG_HTML;
  if (long) await nextTask();
  if (!current()) return;
  lap('toHtml');
  const doc = $('#doc');
  // Kept across the rebuild, which collapses the page for a moment: a theme
  // change must not lose the reader's place.
  const place = readingPlace(doc);
  beginBuild(doc);
  try {
    doc.innerHTML = html;
    lap('setHtml');
    if (long) {
      await nextTask();
      if (!current()) return;
    }
    enhanceCode();
    paintAlerts();
    lap('enhanceCode');
    await renderMath();
    if (!current()) return;
    lap('renderMath');
    buildToc();
    lap('buildToc');
    await renderMermaid();
    if (!current()) return;
    lap('renderMermaid');
    await inlineImages();
    if (!current()) return;
    lap('inlineImages');
  } finally {
    if (current()) finishBuild(place, doc);
  }
  updateActive();
  startHighlighting();
  lap('firstScreen');
  updateMeta(performance.now() - start);
}
