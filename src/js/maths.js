// Formulas: typeset with KaTeX, block by block, the typesetter loaded only for
// a document that holds a formula.
import { $ } from './state.js';
import { nextTask, SLICE_MS } from './tasks.js';
import { need } from './libs.js';
import { loadMathsFaces } from './fonts.js';
import { prepareBeforeShowing } from './reveal.js';
import { showsInParts } from './doc-weight.js';
import { FORMULA } from './formula-source.js';
import { t } from './i18n.js';

// Both renderers mark each formula (js/md-maths.js, services/render/ext/maths.cpp),
// so this typesets exactly those: a dollar sign the renderers left as text,
// such as a price, stays text.
const DELIMITERS = [['$$', '$$'], ['$', '$'], ['\\(', '\\)'], ['\\[', '\\]']];

function texOf(source) {
  for (const [open, close] of DELIMITERS) {
    if (source.startsWith(open) && source.endsWith(close) && source.length >= open.length + close.length) {
      return source.slice(open.length, source.length - close.length);
    }
  }
  return source;
}

// The source stays beside the rendering, hidden: find searches it and a copy
// gives it back (js/formula-source.js).
function typesetOne(formula) {
  if (formula.querySelector(':scope > .math-src')) return; // typeset already
  const source = formula.textContent;
  const html = window.katex.renderToString(texOf(source), {
    displayMode: formula.classList.contains('math-display'),
    throwOnError: false,
  });
  const kept = document.createElement('span');
  kept.className = 'math-src';
  kept.setAttribute('aria-hidden', 'true');
  kept.textContent = source;
  formula.textContent = '';
  formula.append(kept);
  formula.insertAdjacentHTML('beforeend', html);
}

// Bounds on what one block may ask of the typesetter, which works in one
// task: a 220 KB formula took 18 s and 2 GB, and a paragraph of 100,000 small
// ones never finished (the backend writes it as paragraphs of 32 KB, each
// still holding about 800). Past either, formulas stay as their source with
// a note.
const MAX_TEX_CHARS = 5000;
const MAX_FORMULAS_PER_BLOCK = 200;

function noteAfter(formula, key) {
  const note = document.createElement('span');
  note.className = 'math-notice';
  note.dataset.k = key;
  note.textContent = t(key);
  formula.after(note);
}

function typesetIn(el) {
  const formulas = el.matches(FORMULA) ? [el] : el.querySelectorAll(FORMULA);
  let count = 0;
  for (const formula of formulas) {
    if (formula.classList.contains('math-untypeset')) continue;
    if (++count > MAX_FORMULAS_PER_BLOCK) {
      formula.classList.add('math-untypeset');
      if (count === MAX_FORMULAS_PER_BLOCK + 1) noteAfter(formula, 'mathTooMany');
      continue;
    }
    if (texOf(formula.textContent).length > MAX_TEX_CHARS) {
      formula.classList.add('math-untypeset');
      noteAfter(formula, 'mathTooLong');
      continue;
    }
    try {
      typesetOne(formula);
    } catch (e) {
      console.warn('[katex]', e);
    }
  }
}

// Blocks the typesetter would walk: those holding a formula the renderers marked.
function mayHoldMath(el) {
  return el.getElementsByClassName('math-inline').length > 0 || el.getElementsByClassName('math-display').length > 0
    || el.matches(FORMULA);
}

// Blocks of a long document whose formulas wait until the block is first
// shown. Typesetting a megabyte of them took over a second before the first
// screen, for formulas far below it; the headings go at once, for the
// contents list.
const waiting = new WeakSet();

function typesetWaiting(block) {
  if (waiting.delete(block) && mayHoldMath(block)) typesetIn(block);
}

// Find and print reach the waiting ones through the reveal's prepareAll.
prepareBeforeShowing(typesetWaiting);

// Whether a block may hold a formula is asked only when it is shown: the
// text of every block of a 60 MB document took two seconds to read.
function leaveForShowing(blocks, from) {
  for (let i = from; i < blocks.length; i++) {
    const block = blocks[i];
    if (!/^h[1-6]$/.test(block.localName)) waiting.add(block);
    else if (mayHoldMath(block)) typesetIn(block);
  }
}

// Typesets root block by block; on a large document the rest continues in
// later tasks, and the returned promise resolves when every block is done.
// A document shown a part at a time has its blocks typeset as they are shown.
// The rest stops once `render`, the context of the render, is no longer the newest.
export async function renderMath(root = $('#doc'), render = null) {
  if (!root) return undefined;
  // Loose text right under #doc (no renderer emits it) goes the plain way.
  const loose = [...root.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
  const blocks = loose ? [root] : Array.from(root.children);
  // The typesetter loads only for a document that may hold a formula.
  let i = loose ? 0 : blocks.findIndex(mayHoldMath);
  if (i < 0 || !(await need('katex'))) return undefined;
  if (!loose && showsInParts(blocks.length)) {
    leaveForShowing(blocks, i);
    return undefined;
  }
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
      if (render && !render.current()) return;
    } while (!slice());
  })();
}

// The first formula of a page's life pays for the typesetter's own set-up;
// paid while the backend renders, it costs the reader nothing. Once is enough.
let warmed = false;

export function warmUpMaths() {
  if (warmed) return;
  warmed = true;
  loadMathsFaces();
  need('katex').then(() => {
    try { window.katex.renderToString('x^2', { throwOnError: false }); } catch { /* typesetting reports its own */ }
  });
}
