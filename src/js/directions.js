// Right-to-left text: each block of a document that holds Hebrew, Arabic or
// another right-to-left script takes its direction from its own text
// (dir="auto"), so an Arabic paragraph, item, heading or cell reads right to
// left among English ones. Code keeps left to right (css/code.css). A document
// without such a script, nearly every one, costs one scan of its source.
const RTL = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]|\ud802[\udc00-\udfff]|\ud803[\udc00-\ude7f]|\ud83a[\udc00-\udfff]/;
const BLOCKS = 'p, li, h1, h2, h3, h4, h5, h6, th, td, dt, dd, blockquote, ul, ol';

export function holdsRightToLeft(src) {
  return RTL.test(src);
}

export function markDirections(root, src) {
  if (!holdsRightToLeft(src)) return;
  for (const block of root.querySelectorAll(BLOCKS)) block.setAttribute('dir', 'auto');
}
