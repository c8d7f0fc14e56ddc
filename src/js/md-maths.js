// Formulas for the built-in renderer, in the backend's shape and by the
// backend's rules (services/render/ext/maths.cpp): "$…$", "$$…$$", and
// "\\(…\\)" / "\\[…\\]" written with doubled backslashes become
// span.math-inline or span.math-display holding the formula as written,
// delimiters included (the backslash pairs as "\(" and "\["), so no Markdown
// escape or emphasis runs inside it.
//   - "$" opens when the next character is not white space and what follows is
//     not a price ("$5 and", "$1,000."); it closes at the first later "$" that
//     no backslash escapes, that follows a character other than white space
//     and that no digit follows;
//   - "$$" closes at the next unescaped "$$"; "\\(" at the next "\\)", "\\[" at
//     the next "\\]";
//   - a formula is never empty, and one holding a backtick is none (code wins).

const SPACE = /[ \t\n\r]/;
const DIGIT = /[0-9]/;
const PRICE = /^[0-9]+(?:[.,][0-9]+)*[.,;:!?)]?(?:[ \t\n\r]|$)/;

export function escapedAt(src, at) {
  let run = 0;
  while (at - run > 0 && src.charCodeAt(at - run - 1) === 0x5c) run++;
  return run % 2 === 1;
}

const STOPS = {
  inline: (src, j) => src[j] === '$' && !escapedAt(src, j) && !SPACE.test(src[j - 1]) && !DIGIT.test(src[j + 1] || ''),
  display: (src, j) => src[j] === '$' && src[j + 1] === '$' && !escapedAt(src, j),
  paren: (src, j) => src.startsWith('\\\\)', j),
  bracket: (src, j) => src.startsWith('\\\\]', j),
};

// The first stop of a kind from `from`, remembered per inline source: an
// unclosed "$" scans to the end of the block, and each later opener in that
// stretch has the same first stop, so a block full of them stays linear.
function firstStop(memo, kind, src, from, max) {
  const last = memo[kind];
  if (last && last.max === max && last.from <= from && from <= last.stop) return last.stop;
  let j = from;
  const stops = STOPS[kind];
  while (j < max && src[j] !== '`' && !stops(src, j)) j++;
  memo[kind] = { from, stop: j, max };
  return j;
}

function opening(src, at) {
  const c = src[at];
  if (c === '$') {
    if (src[at + 1] === '$') return { kind: 'display', open: 2, close: 2 };
    const next = src[at + 1];
    if (next === undefined || SPACE.test(next) || PRICE.test(src.slice(at + 1, at + 40))) return null;
    return { kind: 'inline', open: 1, close: 1 };
  }
  if (c === '\\' && src[at + 1] === '\\' && (src[at + 2] === '(' || src[at + 2] === '[')) {
    return { kind: src[at + 2] === '(' ? 'paren' : 'bracket', open: 3, close: 3 };
  }
  return null;
}

const memos = new WeakMap(); // the inline state's source object → its scans

function maths(state, silent) {
  const { src, pos } = state;
  const c = src.charCodeAt(pos);
  if (c !== 0x24 && c !== 0x5c) return false;
  const d = opening(src, pos);
  if (!d) return false;
  let memo = memos.get(state.env);
  if (!memo || memo.src !== src) {
    memo = { src };
    memos.set(state.env, memo);
  }
  const body = pos + d.open;
  // Inside a link's text the inline state ends at the closing bracket.
  const max = state.posMax;
  const stop = firstStop(memo, d.kind, src, body, max);
  if (stop >= max || src[stop] === '`' || stop === body) return false;
  const end = stop + d.close;
  if (end > max) return false;
  if (!silent) {
    const display = d.kind === 'display' || d.kind === 'bracket';
    const token = state.push(display ? 'math_display' : 'math_inline', 'span', 0);
    // The backend's blocks keep no indentation on a paragraph's later lines.
    let text = src.slice(pos, end).replace(/\n[ \t]+/g, '\n');
    if (d.open === 3) text = text.slice(1, -3) + text.slice(-2); // "\\(" → "\("
    token.content = text;
  }
  state.pos = end;
  return true;
}

function renderSpan(md, cls) {
  return (tokens, i) => `<span class="${cls}">${md.utils.escapeHtml(tokens[i].content)}</span>`;
}

export function mathsInline(md) {
  md.inline.ruler.before('escape', 'maths', maths);
  md.renderer.rules.math_inline = renderSpan(md, 'math-inline');
  md.renderer.rules.math_display = renderSpan(md, 'math-display');
  // An image's alt text keeps a formula as typed, as the backend's does.
  const asText = md.renderer.renderInlineAsText;
  md.renderer.renderInlineAsText = function renderInlineAsText(tokens, options, env) {
    let text = '';
    for (const token of tokens) {
      text += token.type.startsWith('math_') ? token.content : asText.call(this, [token], options, env);
    }
    return text;
  };
  return md;
}
