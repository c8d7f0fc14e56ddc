// Loading a document and turning its Markdown into the enhanced page: read, decode,
// name, render (backend or built-in), then code, maths, contents, diagrams, images.
import { state, $ } from './state.js';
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
import { mark } from './timeline.js';
import { need, librariesFor } from './libs.js';
import { splitPath } from './paths.js';

const PRODUCT = 'Tallowen.md';

// The built-in renderer: browser mode, and the fallback when the backend cannot render.
let md = null;

async function renderBuiltIn(src) {
  if (!md) {
    if (!(await need('markdownit'))) throw new Error('markdown-it is missing');
    md = alertBlocks(window.markdownit({ html: false, linkify: true, breaks: false, typographer: false }));
  }
  return md.render(src);
}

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

export { splitPath };

// A path keeps bytes that are not UTF-8 as lone surrogates U+DC80–U+DCFF
// (docs/bridge.md, "Paths"); on screen each shows as the replacement character.
export function readable(text) {
  return String(text).replace(/[\uDC80-\uDCFF]/gu, '\uFFFD');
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

// Lands at once: the page scrolls smoothly by default, which would animate a load.
export function jumpTo(y) {
  const root = document.documentElement;
  const before = root.style.scrollBehavior;
  root.style.scrollBehavior = 'auto';
  revealTo(y);
  window.scrollTo(0, y);
  root.style.scrollBehavior = before;
}

export function openPath(path) {
  if (!hasHost) return Promise.reject(new Error(t('browserNoPath')));
  hideFileBar();
  return invoke('read_md', { path }).then(async (bytes) => {
    mark('read_md');
    state.src = decode(bytes);
    state.path = path;
    const { name, baseDir } = splitPath(path);
    state.baseDir = baseDir;
    applyName(name);
    await render({ fromTop: true });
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
  await render({ fromTop: true });
  if (hasHost) invoke('mark_opened').catch(() => {});
}

export async function toHtml() {
  if (!hasHost) return renderBuiltIn(state.src);
  try {
    return await invoke('render_md', { text: state.src });
  } catch (e) {
    console.warn('[render_md]', e);
    toast(t('renderFallback'));
    return renderBuiltIn(state.src);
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

// Typesets root block by block; on a large document the rest continues in
// later tasks, and the returned promise resolves when every block is done.
export async function renderMath(root = $('#doc')) {
  if (!root) return undefined;
  // Loose text right under #doc (no renderer emits it) goes the plain way.
  const loose = [...root.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
  const blocks = loose ? [root] : Array.from(root.children);
  // The typesetter loads only for a document that may hold a formula.
  let i = loose ? 0 : blocks.findIndex(mayHoldMath);
  if (i < 0 || !(await need('katex'))) return undefined;
  const id = ++mathJob;
  const slice = () => {
    const started = performance.now();
    for (; i < blocks.length && performance.now() - started < SLICE_MS; i++) {
      if (loose || mayHoldMath(blocks[i])) typesetIn(blocks[i]);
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

function warmUp(wanted) {
  if (warming) return;
  if (wanted.includes('katex')) {
    need('katex').then(() => {
      try { window.katex.renderToString('x^2', { throwOnError: false }); } catch { /* typesetting reports its own */ }
    });
  }
  if (!wanted.includes('mermaid')) return;
  warming = need('mermaid').then((there) => there && window.mermaid.render('tl-warm-up', 'graph TD\n  A-->B'))
    .then(() => {}, () => {});
}

// The diagrams of the last render still being drawn; the next waits for them.
let drawing = Promise.resolve();

// One diagram at a time, each drawn with the rest of root set aside: measuring
// its labels then lays out that one block instead of the whole document, and
// the thread is handed back between diagrams. A render overtaken while it
// waits for its turn, or between two diagrams, draws nothing more (`live`).
// The diagram library loads with the first diagram.
export function renderMermaid(root = $('#doc'), live = () => true) {
  const nodes = [...root.querySelectorAll('.mermaid')];
  if (!nodes.length) return Promise.resolve();
  const run = drawing.then(() => need('mermaid')).then((there) => there && warming).then(async () => {
    if (!live() || !window.mermaid) return;
    const aside = setAside(nodes, root);
    for (const node of nodes) {
      if (!live() || !aside.show(node)) return;
      try {
        await window.mermaid.run({ nodes: [node] });
      } catch (e) {
        console.warn('[mermaid]', e);
      }
      await nextTask();
    }
    aside.restore();
  });
  drawing = run.catch(() => {});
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
// wait, and only the newest ever puts its document in #doc.
let renderId = 0;

// Per-step times of the last render, for the benchmarks.
export const renderSteps = {};

// A document is built out of sight, in an element of its own, while #doc keeps
// showing the previous one; no other render touches it. It joins the page
// (hidden, as wide as #doc) only when its diagrams need laying out.
function buildingPlace() {
  const next = document.createElement('div');
  next.className = 'doc-next building';
  next.setAttribute('aria-hidden', 'true');
  return next;
}

function putInPage(next, doc) {
  if (next.isConnected || !next.querySelector('.mermaid')) return;
  next.style.width = `${doc.clientWidth}px`;
  doc.after(next);
}

function resetFind() {
  clearFind();
  $('#find-count').textContent = '0/0';
  $('#findbar').hidden = true;
}

// Puts the built document in #doc in one step, so that no frame shows neither
// the old nor the new one. A re-render lands where the reader is by then, an
// open at the top.
function showBuilt(next, doc, fromTop) {
  const place = fromTop ? null : readingPlace(doc);
  const toc = $('#toc');
  const tocScroll = fromTop || !toc ? 0 : toc.scrollTop;
  resetFind();
  beginBuild(doc);
  // Node by node: a range's extractContents is quadratic in the webview.
  const blocks = document.createDocumentFragment();
  while (next.firstChild) blocks.appendChild(next.firstChild);
  doc.replaceChildren(blocks);
  finishBuild(place, doc);
  if (fromTop) jumpTo(0);
  buildToc();
  if (toc) toc.scrollTop = tocScroll;
}

// Renders the open document again (a theme change) or for the first time
// (`fromTop`, an open). An empty document renders as an empty #doc; the empty
// page, with no document at all, renders nothing.
export async function render({ fromTop = false } = {}) {
  if (!state.src && !state.name) return;
  const id = ++renderId;
  const current = () => id === renderId;
  const start = performance.now();
  let lapAt = start;
  const lap = (step) => { const now = performance.now(); renderSteps[step] = Math.round(now - lapAt); lapAt = now; mark(step); };
  const pending = state.src ? toHtml() : '';
  // The libraries this document needs load while it is being rendered.
  const wanted = librariesFor(state.src);
  const code = wanted.includes('hljs') ? need('hljs') : null;
  warmUp(wanted);
  const html = await pending;
  // A long document's answer took its own while to arrive and decode, and
  // setting it and preparing its code are the next long steps: the window
  // answers input between them. A short one goes straight through.
  const long = html.length > LONG_HTML;
  if (long) await nextTask();
  if (!current()) return;
  lap('toHtml');
  const doc = $('#doc');
  const next = buildingPlace();
  try {
    next.innerHTML = html;
    lap('setHtml');
    if (long) {
      await nextTask();
      if (!current()) return;
    }
    if (code) await code;
    if (!current()) return;
    enhanceCode(next);
    paintAlerts(next);
    lap('enhanceCode');
    await renderMath(next);
    if (!current()) return;
    lap('renderMath');
    putInPage(next, doc);
    await renderMermaid(next, current);
    if (!current()) return;
    lap('renderMermaid');
    await inlineImages(next);
    if (!current()) return;
    lap('inlineImages');
    showBuilt(next, doc, fromTop);
    lap('buildToc');
  } finally {
    next.remove();
  }
  updateActive();
  startHighlighting();
  lap('firstScreen');
  if (state.src) updateMeta(performance.now() - start);
  else $('#meta').textContent = '';
}
