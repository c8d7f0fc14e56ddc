// Display formulas as blocks for the built-in renderer, by the backend's rules
// (services/render/ext/maths_block.cpp): a line that starts with exactly "$$"
// (indented less than four columns) and holds no other unescaped "$$" opens a
// formula that takes the lines after it as they stand, up to the first line
// holding an unescaped "$$"; no line inside starts a list, heading or quote.
// It is the paragraph holding one span.math-display that the same lines make
// when nothing ends the paragraph. When that line has more than white space
// after its "$$", or a blank line or the end of the container comes first,
// the lines read so far are an ordinary paragraph.
import { escapedAt } from './md-maths.js';

function closingAt(line, from) {
  for (let j = line.indexOf('$$', from); j !== -1; j = line.indexOf('$$', j + 1)) {
    if (!escapedAt(line, j)) return j;
  }
  return -1;
}

function opens(line) {
  return line.startsWith('$$') && line[2] !== '$' && closingAt(line, 2) === -1;
}

const trimEnd = (text) => text.replace(/[ \t\n]+$/, '');

function pushParagraph(state, startLine, endLine, content, children) {
  const open = state.push('paragraph_open', 'p', 1);
  open.map = [startLine, endLine];
  const inline = state.push('inline', '', 0);
  inline.content = content;
  inline.map = [startLine, endLine];
  inline.children = children;
  state.push('paragraph_close', 'p', -1);
}

function mathsBlock(state, startLine, endLine, silent) {
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  const first = state.src.slice(state.bMarks[startLine] + state.tShift[startLine], state.eMarks[startLine]);
  if (!opens(first.replace(/[ \t]+$/, ''))) return false;
  if (silent) return true;

  const lines = [first];
  let formula = false;
  let next = startLine + 1;
  for (; next < endLine; next++) {
    // A blank line, or one that ends the container (a quote's lazy line, a
    // list item's outdented one), ends the block before the closing line.
    if (state.isEmpty(next) || state.sCount[next] < state.blkIndent) break;
    const line = state.getLines(next, next + 1, state.blkIndent, false);
    lines.push(line);
    const trimmed = line.replace(/[ \t]+$/, '');
    const at = closingAt(trimmed, 0);
    if (at !== -1) {
      formula = at + 2 === trimmed.length;
      next++;
      break;
    }
  }
  state.line = next;

  if (formula) {
    // The formula is the paragraph's inline content already, so the inline
    // parser is given nothing to read.
    const token = new state.Token('math_display', 'span', 0);
    token.content = trimEnd(lines.join('\n'));
    pushParagraph(state, startLine, next, '', [token]);
  } else {
    pushParagraph(state, startLine, next, trimEnd(lines.map((l) => l.replace(/^[ \t]+/, '')).join('\n')), []);
  }
  return true;
}

export function mathsBlocks(md) {
  md.block.ruler.before('fence', 'maths_block', mathsBlock, { alt: ['paragraph', 'reference', 'blockquote', 'list'] });
  return md;
}
