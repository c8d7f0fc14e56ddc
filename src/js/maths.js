// Formulas: typeset with KaTeX's auto-render, block by block, the typesetter
// loaded only for a document that may hold a formula.
import { $ } from './state.js';
import { nextTask, SLICE_MS } from './tasks.js';
import { need } from './libs.js';
import { loadMathsFaces } from './fonts.js';
import { prepareBeforeShowing, showsInParts } from './reveal.js';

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
export async function renderMath(root = $('#doc')) {
  if (!root) return undefined;
  // Loose text right under #doc (no renderer emits it) goes the plain way.
  const loose = [...root.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
  const blocks = loose ? [root] : Array.from(root.children);
  // The typesetter loads only for a document that may hold a formula.
  let i = loose ? 0 : blocks.findIndex(mayHoldMath);
  if (i < 0 || !(await need('katex'))) return undefined;
  const id = ++mathJob;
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
      if (id !== mathJob) return;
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
