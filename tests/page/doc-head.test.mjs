// The head a long document shows first: cut only where the blocks above render
// as they do in the whole document, and with the definitions they may use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { headOf, headLeastFor, HEAD_LEAST, HEAD_MIN, HEAD_ROWS } from '../../src/js/doc-head.js';
import { fence } from './doc-helpers.mjs';

// Sections of prose and code, each about 650 bytes, headed "## Section i".
const section = (i) => `## Section ${i}\n\n${`Words of section ${i}. `.repeat(30)}\n\n${fence('js', `let s${i} = ${i};`)}\n`;
const sections = (count) => Array.from({ length: count }, (_, i) => section(i)).join('\n');
const padding = (chars) => `${'Some words. '.repeat(Math.ceil(chars / 12))}\n`;
// A long document whose `middle` starts a little before the head's least
// length, so that its first line that looks like a heading lies past it.
const longDoc = (middle, tail = '') => `# Title\n\n${padding(HEAD_MIN - 300)}\n${middle}\n## After\n\n${sections(120)}${tail}`;

// The line the head stops right before, or null for no head.
function cutBefore(src) {
  const head = headOf(src);
  if (head === null) return null;
  assert.ok(src.startsWith(head), 'the head is the start of the document');
  return src.slice(head.length).split('\n')[0];
}

test('a long document is cut before the first clean heading past the head\'s least length', () => {
  const cases = [
    { name: 'a short document renders whole', src: sections(20), cut: null },
    { name: 'plain sections', src: sections(200), cut: '## Section 38' },
    { name: 'a heading past the least length', src: longDoc(`Text.\n\n${padding(400)}\n# Here`), cut: '# Here' },
    { name: 'a heading-like line in a fence', src: longDoc(fence('sh', `${padding(400)}\n# not a heading\n\n## nor this`)), cut: '## After' },
    { name: 'a heading-like line in a tilde fence that backticks do not close',
      src: longDoc(`~~~\n${padding(400)}\n\`\`\`\n\n# inside\n~~~\n`), cut: '## After' },
    { name: 'a heading in a comment over blank lines', src: longDoc(`<!-- a note\n\n${padding(400)}\n\n# commented out\n\n-->\n`), cut: '## After' },
    { name: 'a heading in raw <pre> over blank lines', src: longDoc(`<pre>\n\n${padding(400)}\n\n# shown as it is\n\n</pre>\n`), cut: '## After' },
    { name: 'a heading right under a paragraph line', src: longDoc(`${padding(400)}# Right under\n`), cut: '## After' },
    { name: 'no heading before the most the head may take', src: `# Title\n\n${padding(HEAD_MIN * 4)}\n## Late\n`, cut: null },
  ];
  for (const { name, src, cut } of cases) {
    if (cut !== null) assert.ok(src.length >= 2 * HEAD_MIN, `${name}: long enough`);
    assert.equal(cutBefore(src), cut, name);
  }
});

// A table of `rows` rows of `row` under a header of that many cells.
const table = (row, rows) => {
  const cells = row.split('|').length;
  return `${Array.from({ length: cells }, (_, i) => `h${i}`).join('|')}\n${Array(cells).fill('-').join('|')}\n${`${row}\n`.repeat(rows)}`;
};

test('a long table with no heading to cut before is cut between two of its rows past the least length or 200 rows', () => {
  const rows = Math.ceil(HEAD_MIN / 2);
  const wide = `${'w'.repeat(300)}|b`;
  const cases = [
    // A row of a few bytes is a line of the screen: 200 of them fill several.
    { name: 'a table alone', src: table('a|b|c', rows), cut: 'a|b|c', headRows: HEAD_ROWS },
    // Here the delimiter row reads as one more.
    { name: 'rows of dashes and pipes', src: `Intro.\n\n${table('-|-', rows)}`, cut: '-|-', headRows: HEAD_ROWS + 1 },
    { name: 'long rows', src: table(wide, 200), cut: wide, headRows: Math.ceil((HEAD_MIN - 'h0|h1\n-|-\n'.length) / (wide.length + 1)) },
    { name: 'a heading past the least comes first', src: `${table('a|b', 100)}\n${padding(HEAD_MIN)}\n# Here\n\n${table('a|b', rows)}`, cut: '# Here' },
    // A header and a delimiter of different widths make no table: a paragraph
    // read on the cut's other side could still become a heading.
    { name: 'not a table', src: `a|b\n-|-|-\n${'a|b\n'.repeat(rows)}`, cut: null },
    { name: 'a table in a fence', src: fence('md', table('a|b', rows)), cut: null },
    { name: 'a table in a quote', src: `> h|i\n> -|-\n${'> a|b\n'.repeat(rows)}`, cut: null },
  ];
  for (const { name, src, cut, headRows } of cases) {
    assert.ok(src.length >= 2 * HEAD_MIN, `${name}: long enough`);
    assert.equal(cutBefore(src), cut, name);
    if (headRows) assert.equal(headOf(src).split('\n').filter((line) => line === cut).length, headRows, `${name}: rows in the head`);
    else if (cut !== null) assert.ok(headOf(src).length >= HEAD_MIN, `${name}: cut past the least`);
  }
});

test('an ordinary window takes a shorter head, so a document of a few screens shows its first one sooner', () => {
  const sizes = [
    { name: 'an ordinary window', size: [1280, 760, 16], least: HEAD_LEAST },
    { name: 'large type in a tall window', size: [1920, 2100, 24], least: HEAD_LEAST },
    { name: 'small type in a tall window', size: [1920, 2100, 12], between: true },
    { name: 'small type in a very tall window', size: [1920, 4000, 12], least: HEAD_MIN },
  ];
  for (const { name, size, least, between } of sizes) {
    const got = headLeastFor(...size);
    if (between) assert.ok(got > HEAD_LEAST && got < HEAD_MIN, `${name}: ${got}`);
    else assert.equal(got, least, name);
  }
  // Forty sections of about 650 bytes: whole with the most a window may need,
  // cut at the first heading past the least with the least; twenty-four are
  // too few to be worth cutting.
  assert.equal(cutBefore(sections(40)), null);
  const head = headOf(sections(40), HEAD_LEAST);
  assert.ok(head.length >= HEAD_LEAST && head.length < HEAD_LEAST + 700, `${head.length}`);
  assert.ok(sections(40).startsWith(head));
  assert.equal(headOf(sections(24), HEAD_LEAST), null);
});

test('the head carries the definitions of the rest, so its links and notes resolve as in the whole', () => {
  const tail = '\n[home]: https://example.org/home "Home"\n[^note]: A note.\n  [indented]: /x\n';
  const head = headOf(longDoc(`See [home] and[^note].\n\n${padding(400)}`, tail));
  assert.ok(head.includes('See [home]'));
  assert.ok(head.endsWith('\n[home]: https://example.org/home "Home"\n[^note]: A note.\n  [indented]: /x\n'), head.slice(-200));
  assert.ok(!head.includes('## After'));
  // A definition in the head itself stays where it is, once.
  const own = headOf(longDoc('[own]: /own\n'));
  assert.equal(own.split('[own]: /own').length, 2);
  // A tail that is mostly definitions leaves nothing to gain.
  const links = Array.from({ length: 4000 }, (_, i) => `[link ${i}]: https://example.org/${i}`).join('\n');
  assert.equal(headOf(longDoc(padding(400), `\n${links}\n`)), null);
});
