// Loading a document and turning its Markdown into the enhanced page: read, decode,
// name, render (backend or built-in), then code, maths, contents, diagrams, images.
import { state, $, $$ } from './state.js';
import { hasHost, invoke, winSetTitle } from './host.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { enhanceCode } from './code.js';
import { buildToc } from './toc.js';
import { inlineImages } from './images.js';
import { clearFind } from './find.js';
import { hideFileBar, stopWatch, startWatch } from './watch.js';
import { pushRecent } from './recent.js';

const PRODUCT = 'Tallowen.md';

// The built-in renderer: browser mode, and the fallback when the backend cannot render.
const md = typeof window.markdownit === 'function'
  ? window.markdownit({ html: false, linkify: true, breaks: false, typographer: false })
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

export function renderMath() {
  if (typeof window.renderMathInElement !== 'function') return;
  try {
    window.renderMathInElement($('#doc'), MATH_OPTIONS);
  } catch (e) {
    console.warn('[katex]', e);
  }
}

export async function renderMermaid() {
  const nodes = [...$$('#doc .mermaid')];
  if (!nodes.length || !window.mermaid) return;
  try {
    await window.mermaid.run({ nodes });
  } catch (e) {
    console.warn('[mermaid]', e);
  }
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

export async function render() {
  if (!state.src) return;
  clearFind();
  $('#find-count').textContent = '0/0';
  $('#findbar').hidden = true;
  const start = performance.now();
  const html = await toHtml();
  $('#doc').innerHTML = html;
  enhanceCode();
  renderMath();
  buildToc();
  await renderMermaid();
  await inlineImages();
  updateMeta(performance.now() - start);
}
