// The head of a long document: enough Markdown for its first screens, cut
// where the blocks above render exactly as they do in the whole document. An
// open shows the head first and the whole document right after, so that the
// first screen of a long document costs what a short one costs.

// The head reaches at least this far: several screens of text in the
// tallest window.
export const HEAD_MIN = 24 * 1024;
// ...and never less than this, whatever the window.
export const HEAD_LEAST = 8 * 1024;
// A head cut in a table needs no more rows than this: a row of a few bytes is
// a line of the screen, and 24 KB of such rows, 6,000, took the first screen's
// task 300 ms to lay out.
export const HEAD_ROWS = 200;

// The least head for a window of this inner size with body text of `base` px:
// two screens of the densest text it shows, prose on lines 1.75 × base high
// and at most 46rem wide, about half an em a character. A window of ordinary
// height needs HEAD_LEAST; a tall one with small type, up to HEAD_MIN.
export function headLeastFor(width, height, base) {
  const lines = height / (1.75 * base);
  const perLine = Math.min(width, 46 * 16) / (0.5 * base);
  return Math.round(Math.min(HEAD_MIN, Math.max(HEAD_LEAST, 2 * lines * perLine)));
}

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
// A line that starts a block of its own, which ends a table.
const BLOCK_START = /^(?: {4}|\t| {0,3}(?:[>#<]|[-+*](?:[ \t]|$)|\d{1,9}[.)](?:[ \t]|$)|`{3}|~{3}|(?:[-*_][ \t]*){3,}$))/;
const DELIMITER_CELL = /^[ \t]*:?-+:?[ \t]*$/;

// The cells of a table line, split at the pipes that no backslash escapes.
function cellsOf(line) {
  const cells = line.trim().replace(/^\|/, '').replace(/(?<!\\)\|$/, '').split(/(?<!\\)\|/);
  return line.includes('|') && !BLOCK_START.test(line) ? cells : null;
}

// Whether a table starts with this header line and the delimiter row under
// it, both within `room` characters: a table whose rows start further on has
// no row the head may end at, and a document of one 64 MiB line is read once.
function opensTable(header, delimiter, room) {
  if (header.length + delimiter.length + 2 > room) return false;
  const head = cellsOf(header);
  const cells = cellsOf(delimiter);
  return Boolean(head && cells && head.length === cells.length && cells.every((c) => DELIMITER_CELL.test(c)));
}

function fenceCloses(line, open) {
  const m = FENCE.exec(line);
  return Boolean(m && m[1][0] === open[0] && m[1].length >= open.length && !line.slice(m[0].length).trim());
}

// Where the head ends: the start of the first heading past `least` that
// stands at the margin after a blank line, or of the first line in a table
// past it or past HEAD_ROWS rows (a row cannot change the rows above it), outside code and raw HTML,
// which ends whatever block comes before it. -1 when there is none before `most`.
function cutAt(src, least, most) {
  let fence = null;
  let rawEnd = null;
  let inTable = false;
  let rows = 0;
  let blankBefore = true;
  const lineAt = (at) => {
    const nl = src.indexOf('\n', at);
    return src.slice(at, nl === -1 ? src.length : nl);
  };
  for (let at = 0; at < src.length && at <= most;) {
    let line = lineAt(at);
    const blank = !line.trim();
    if (inTable) inTable = !blank && !BLOCK_START.test(line);
    if (fence) {
      if (fenceCloses(line, fence)) fence = null;
    } else if (rawEnd) {
      if (rawEnd.test(line)) rawEnd = null;
    } else if ((inTable && (at >= least || rows >= HEAD_ROWS)) || (at >= least && blankBefore && ATX_HEADING.test(line))) {
      return at;
    } else if (inTable) {
      rows++;
    } else if (!inTable && blankBefore && opensTable(line, lineAt(at + line.length + 1), most - at)) {
      // The delimiter row is the header's: no cut comes between them.
      inTable = true;
      rows = 0;
      at += line.length + 1;
      line = lineAt(at);
    } else {
      const open = FENCE.exec(line);
      if (open) fence = open[1];
      else {
        const raw = RAW_BLOCKS.find(([starts]) => starts.test(line));
        if (raw && !raw[1].test(line.slice(line.indexOf('<') + 1))) rawEnd = raw[1];
      }
    }
    blankBefore = blank;
    at += line.length + 1;
  }
  return -1;
}

// The head of src, at least `least` long, with the tail's definitions after it
// so that links and footnotes above the cut resolve as in the whole document;
// null when src is shorter than twice that (the whole then costs little more
// than a head, and rendering both would cost more), has no clean place to cut
// before four times it, or defines so much below the cut that the head would
// be no shorter to render.
export function headOf(src, least = HEAD_MIN) {
  if (src.length < 2 * least) return null;
  const most = 4 * least;
  const cut = cutAt(src, least, most);
  if (cut < 0) return null;
  const head = src.slice(0, cut);
  const definitions = src.slice(cut).match(DEFINITION)?.join('\n') ?? '';
  if (definitions.length > most) return null;
  return definitions ? `${head}\n${definitions}\n` : head;
}
