// The head of a long document: enough Markdown for its first screens, cut
// where the blocks above render exactly as they do in the whole document. An
// open shows the head first and the whole document right after, so that the
// first screen of a long document costs what a short one costs.

// Documents shorter than this render whole at once; past it, rendering,
// setting and laying out the whole document takes longer than its first screen.
export const HEAD_FROM = 96 * 1024;
// The head reaches at least this far: several screens of text.
export const HEAD_MIN = 24 * 1024;
// Past this without a place to cut, the document renders whole.
const HEAD_MAX = 4 * HEAD_MIN;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const ATX_HEADING = /^#{1,6}(?:[ \t]|$)/;
// Raw HTML blocks that run on over blank lines, and what ends each.
const RAW_BLOCKS = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];
// A link reference or footnote definition: it may be used above the cut.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:.*$/gm;

function fenceCloses(line, open) {
  const m = FENCE.exec(line);
  return Boolean(m && m[1][0] === open[0] && m[1].length >= open.length && !line.slice(m[0].length).trim());
}

// Where the head ends: the start of the first heading past HEAD_MIN that
// stands at the margin after a blank line, outside code and raw HTML, which
// ends whatever block comes before it. -1 when there is none before HEAD_MAX.
function cutAt(src) {
  let fence = null;
  let rawEnd = null;
  let blankBefore = true;
  for (let at = 0; at < src.length && at <= HEAD_MAX;) {
    const nl = src.indexOf('\n', at);
    const end = nl === -1 ? src.length : nl;
    const line = src.slice(at, end);
    if (fence) {
      if (fenceCloses(line, fence)) fence = null;
    } else if (rawEnd) {
      if (rawEnd.test(line)) rawEnd = null;
    } else if (at >= HEAD_MIN && blankBefore && ATX_HEADING.test(line)) {
      return at;
    } else {
      const open = FENCE.exec(line);
      if (open) fence = open[1];
      else {
        const raw = RAW_BLOCKS.find(([starts]) => starts.test(line));
        if (raw && !raw[1].test(line.slice(line.indexOf('<') + 1))) rawEnd = raw[1];
      }
    }
    blankBefore = !line.trim();
    at = end + 1;
  }
  return -1;
}

// The head of src, with the tail's definitions after it so that links and
// footnotes above the cut resolve as in the whole document; null when src
// is short enough to render whole, has no clean place to cut, or defines so
// much below the cut that the head would be no shorter to render.
export function headOf(src) {
  if (src.length < HEAD_FROM) return null;
  const cut = cutAt(src);
  if (cut < 0) return null;
  const head = src.slice(0, cut);
  const definitions = src.slice(cut).match(DEFINITION)?.join('\n') ?? '';
  if (definitions.length > HEAD_MAX) return null;
  return definitions ? `${head}\n${definitions}\n` : head;
}
