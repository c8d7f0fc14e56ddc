// A formula on the page is a span.math-inline or span.math-display that both
// renderers write around its source, as typed, delimiters included. Once
// typeset it holds that source in a hidden span.math-src beside KaTeX's
// rendering, so find matches the source and a copy can give it back. This
// module maps a formula to its source; a copy handler anywhere can ask it.
import { $ } from './state.js';

export const FORMULA = '.math-inline, .math-display';

// The formula's source between its delimiters, as the document has it.
export function formulaSource(formula) {
  const source = formula.querySelector(':scope > .math-src');
  return (source || formula).textContent;
}

export function closestFormula(node) {
  const el = node instanceof Element ? node : node && node.parentElement;
  return el ? el.closest(FORMULA) : null;
}

// The text of el with every formula as its source: what the author wrote,
// for anchors and labels built from a heading.
export function sourceText(el) {
  if (!el.querySelector(FORMULA)) return el.textContent;
  const copy = el.cloneNode(true);
  for (const formula of copy.querySelectorAll(FORMULA)) formula.replaceWith(formulaSource(formula));
  return copy.textContent;
}

// Runs read() while every formula under root shows its source instead of its
// rendering, so that the engine's own text of a selection has the sources.
export function withSourcesShown(root, read) {
  root.classList.add('formula-sources');
  try {
    return read();
  } finally {
    root.classList.remove('formula-sources');
  }
}

function touchesFormula(range) {
  let scope = range.commonAncestorContainer;
  if (!(scope instanceof Element)) scope = scope.parentElement;
  if (!scope) return false;
  if (scope.closest(FORMULA)) return true;
  for (const formula of scope.querySelectorAll(FORMULA)) {
    if (range.intersectsNode(formula)) return true;
  }
  return false;
}

// A copy of a selection with formulas in it gives each formula's source; one
// that starts or ends inside a formula takes the whole formula. Runs after the
// capture-phase handlers that lay out what the selection spans.
function onCopy(e) {
  const doc = $('#doc');
  const sel = window.getSelection();
  if (!doc || !sel || sel.isCollapsed || !sel.rangeCount || !e.clipboardData) return;
  const range = sel.getRangeAt(0);
  const common = range.commonAncestorContainer;
  if (!doc.contains(common) && !common.contains(doc)) return;
  const first = closestFormula(range.startContainer);
  const last = closestFormula(range.endContainer);
  if (first) range.setStartBefore(first);
  if (last) range.setEndAfter(last);
  if (first || last) {
    sel.removeAllRanges();
    sel.addRange(range);
  }
  if (!touchesFormula(range)) return;
  const text = withSourcesShown(doc, () => sel.toString());
  e.clipboardData.setData('text/plain', text);
  e.preventDefault();
}

export function initFormulaCopy() {
  document.addEventListener('copy', onCopy);
}
