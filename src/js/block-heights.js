// How tall the top-level blocks of a long document are where they are not laid
// out: a rough guess from each block's kind and text, scaled by the first
// blocks shown, until a block has been laid out and measured; from then on its
// measured height, taken as it was last put away (js/reveal.js).

let rough = new Float64Array(0); // guessed heights
let measured = new Float64Array(0); // laid-out heights, -1 while unknown
let scale = 1; // calibrates `rough` against the first blocks shown

function newlinesIn(text) {
  let n = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

function roughHeight(el, charsPerLine) {
  const name = el.localName;
  if (el.classList.contains('codeblock')) {
    const gutter = el.querySelector('.gutter');
    return 70 + 22 * (gutter ? gutter.childElementCount : 1);
  }
  if (name === 'pre') return 70 + 22 * newlinesIn(el.textContent);
  if (el.classList.contains('mermaid')) return 360;
  if (name === 'table') return 30 + 38 * el.rows.length;
  if (name === 'hr') return 70;
  if (/^h[1-6]$/.test(name)) return 64;
  const items = name === 'ul' || name === 'ol' || name === 'dl' ? el.childElementCount : 1;
  const lines = Math.ceil(el.textContent.length / charsPerLine) + items;
  return 18 + 28 * lines;
}

// A guessed height for each of `blocks`, as laid out in root.
export function roughHeights(blocks, root) {
  const style = getComputedStyle(root);
  const fontPx = parseFloat(style.fontSize) || 16;
  const charsPerLine = Math.max(20, (root.clientWidth || 700) / (0.55 * fontPx));
  const heights = new Float64Array(blocks.length);
  for (let i = 0; i < blocks.length; i++) heights[i] = roughHeight(blocks[i], charsPerLine);
  return heights;
}

// Takes a height for each of `blocks`, the children of root, from `guessed`
// (roughHeights of the same blocks, when guessed beforehand) or guesses them,
// and forgets every measurement.
export function estimateAll(blocks, root, guessed = null) {
  rough = guessed?.length === blocks.length ? guessed : roughHeights(blocks, root);
  measured = new Float64Array(blocks.length).fill(-1);
  scale = 1;
}

// Sets the scale from blocks [from, to) just shown, when they are enough to go by.
export function calibrate(blocks, from, to) {
  if (to - from < 8) return;
  const real = blocks[to - 1].getBoundingClientRect().bottom - blocks[from].getBoundingClientRect().top;
  let guessed = 0;
  for (let i = from; i < to; i++) guessed += rough[i];
  if (guessed > 0 && real > 0) scale = Math.min(3, Math.max(0.3, real / guessed));
}

// Block i took `px` from its top to the next block's, laid out.
export function setMeasured(i, px) {
  if (i < measured.length && px >= 0) measured[i] = px;
}

export function heightOf(i) {
  return measured[i] >= 0 ? measured[i] : rough[i] * scale;
}

export function expected(from, to) {
  let sum = 0;
  for (let i = from; i < to; i++) sum += heightOf(i);
  return sum;
}
