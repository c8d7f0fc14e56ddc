// A formula on the page is a span.math-inline or span.math-display that both
// renderers write around its source, as typed, delimiters included. Once
// typeset it holds that source in a hidden span.math-src beside KaTeX's
// rendering, so find matches the source and a copy can give it back. This
// module maps a formula to its source; the copy (doc-text.js) asks it.
export const FORMULA = '.math-inline, .math-display';

// The formula's source between its delimiters, as the document has it.
export function formulaSource(formula) {
  const source = formula.querySelector(':scope > .math-src');
  return (source || formula).textContent;
}

// The text of el with every formula as its source: what the author wrote,
// for anchors and labels built from a heading.
export function sourceText(el) {
  if (!el.querySelector(FORMULA)) return el.textContent;
  const copy = el.cloneNode(true);
  for (const formula of copy.querySelectorAll(FORMULA)) formula.replaceWith(formulaSource(formula));
  return copy.textContent;
}
