// Large generated documents for the size tests and the large-document
// benchmark: README-style sections (prose, code, lists, tables), optionally
// each with a Mermaid diagram and display maths, repeated up to an exact byte
// size. Repetition keeps a 64 MiB document cheap to make.
const WORDS = ('the reader opens every document from the command line and keeps its place while the contents follow '
  + 'the scroll a click on a line number copies exactly that source line with tables and formulas').split(' ');

function prose(i, n) {
  const words = [];
  for (let k = 0; k < n; k++) words.push(WORDS[(i * 7 + k * 13) % WORDS.length]);
  return `${words.join(' ')}.`;
}

function section(i, { diagram, maths }) {
  const parts = [
    `## Section ${i}`,
    `${prose(i, 40)} See \`option_${i % 50}\` and **the notes** below. ${prose(i + 1, 30)}`,
    '```js',
    `const doc${i} = await open('notes-${i}.md');`,
    `for (const line of doc${i}.lines) if (line.startsWith('#')) console.log(line);`,
    '```',
    `- ${prose(i + 2, 12)}\n- ${prose(i + 3, 10)}`,
    `| Option | Default |\n|---|---:|\n| \`--level-${i % 9}\` | ${i % 1000} |`,
  ];
  if (maths) parts.push(`$$\\sum_{k=1}^{${i % 90 + 2}} k^2 = \\frac{n(n+1)(2n+1)}{6}$$`);
  if (diagram) parts.push('```mermaid', `graph LR\n  A${i}[Open] --> B${i}{Read}\n  B${i} --> C${i}[Show]`, '```');
  return `${parts.join('\n\n')}\n\n`;
}

// A document of exactly `bytes` bytes (ASCII): a block of distinct sections
// repeated to the size, then lines of filler text to the byte; `ending`, a
// paragraph written over the last bytes (a word to find at the very end).
export function bigDocument(bytes, { diagram = false, maths = false, ending = '' } = {}) {
  let block = '';
  for (let i = 0; i < 400; i++) block += section(i, { diagram, maths });
  const head = '# A long document\n\n';
  const whole = Math.max(0, Math.floor((bytes - head.length) / block.length));
  const body = Buffer.from(head + block.repeat(Math.min(whole, 1)), 'latin1');
  const out = Buffer.alloc(bytes, 'filler text of the tail\n');
  body.copy(out, 0);
  const blockBytes = Buffer.from(block, 'latin1');
  let at = body.length;
  for (let k = 1; k < whole; k++, at += blockBytes.length) blockBytes.copy(out, at);
  // The rest stays filler lines, one paragraph ending in a newline.
  out[bytes - 1] = 0x0a;
  if (ending) out.write(`\n\n${ending}\n`, bytes - ending.length - 3, 'latin1');
  return out.subarray(0, bytes);
}

export const MAX_DOCUMENT = 64 * 1024 * 1024;
