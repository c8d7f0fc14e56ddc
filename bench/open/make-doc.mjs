// Writes a README-style Markdown document of about the asked size for the open
// benchmark: install and usage sections, prose, fenced code in several
// languages, tables, inline maths, and from the size of a long manual on a
// Mermaid diagram every 300 KB. Seeded, so every run opens the same bytes.
//   node bench/open/make-doc.mjs OUT.md KILOBYTES
import { writeFileSync } from 'node:fs';

let seed = 7;
const rand = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
const pick = (list) => list[rand(list.length)];

const WORDS = ('the reader opens every document from the command line and keeps its place while the contents follow '
  + 'the scroll a click on a line number copies exactly that source line with tables formulas and diagrams').split(' ');
const NAMES = ['install', 'configure', 'render', 'watch', 'export', 'snap', 'search', 'recent', 'theme', 'print'];

function sentence() {
  const words = Array.from({ length: 9 + rand(12) }, () => pick(WORDS));
  words[0] = words[0][0].toUpperCase() + words[0].slice(1);
  if (rand(4) === 0) words.splice(3, 0, `\`${pick(NAMES)}()\``);
  if (rand(5) === 0) words.splice(2, 0, `**${pick(WORDS)}**`);
  if (rand(6) === 0) words.splice(4, 0, `[${pick(NAMES)}](https://example.org/${pick(NAMES)})`);
  if (rand(7) === 0) words.splice(5, 0, `$O(n \\log n)$`);
  return `${words.join(' ')}.`;
}
const paragraph = () => Array.from({ length: 2 + rand(4) }, sentence).join(' ');

const CODE = [
  ['bash', (i) => `git clone https://example.org/tool-${i}.git\ncd tool-${i}\n./configure --prefix="$HOME/.local"\nmake -j"$(nproc)" && make install`],
  ['js', (i) => `import { open } from './reader.js';\n\nconst doc = await open('notes-${i}.md');\nfor (const [n, line] of doc.lines.entries()) {\n  if (line.startsWith('#')) console.log(n + 1, line);\n}`],
  ['python', (i) => `def sections_${i}(path):\n    """Yield (line number, heading) pairs."""\n    with open(path, encoding="utf-8") as f:\n        for no, line in enumerate(f, 1):\n            if line.startswith("#"):\n                yield no, line.strip("# \\n")`],
  ['json', (i) => `{\n  "name": "plugin-${i}",\n  "version": "2.${i % 10}.0",\n  "main": "index.js",\n  "keywords": ["markdown", "reader"]\n}`],
  ['cpp', (i) => `std::string_view line_${i}(std::string_view text, std::size_t n) {\n    std::size_t start = 0;\n    while (n-- > 0 && start < text.size()) start = text.find('\\n', start) + 1;\n    return text.substr(start, text.find('\\n', start) - start);\n}`],
];

function code(i) {
  const [lang, body] = CODE[i % CODE.length];
  return `\`\`\`${lang}\n${body(i)}\n\`\`\``;
}

function table(i) {
  const rows = 3 + rand(5);
  const body = Array.from({ length: rows }, (_, r) => `| \`--${pick(NAMES)}-${r}\` | ${rand(1000)} | ${sentence()} |`);
  return ['| Option | Default | Meaning |', '|---|---:|---|', ...body].join('\n') + `\n\nTable ${i}.`;
}

const diagram = (i) => '```mermaid\ngraph LR\n  A' + i + '[Open] --> B' + i + '{UTF-8?}\n  B' + i
  + ' -->|yes| C' + i + '[Render]\n  B' + i + ' -->|no| D' + i + '[GB18030] --> C' + i + '\n```';

function section(i) {
  const parts = [`## ${NAMES[i % NAMES.length][0].toUpperCase()}${NAMES[i % NAMES.length].slice(1)} ${i}`];
  parts.push(paragraph(), paragraph());
  parts.push(code(i));
  parts.push(`- ${sentence()}\n- ${sentence()}\n- [ ] ${sentence()}`);
  if (i % 2 === 0) parts.push(table(i));
  parts.push(`### Notes ${i}`, paragraph(), code(i + 1));
  return parts.join('\n\n');
}

const [out, kb] = process.argv.slice(2);
if (!out || !Number(kb)) { console.error('usage: make-doc.mjs OUT.md KILOBYTES'); process.exit(2); }
const target = Number(kb) * 1024;
const parts = ['# Tool\n\nA command-line tool and its reader.\n\n- [Install](#install-0)\n- [Usage](#render-2)'];
let size = parts[0].length;
let nextDiagram = 300 * 1024;
for (let i = 0; size < target; i++) {
  const s = section(i);
  parts.push(s);
  size += s.length + 2;
  if (size >= nextDiagram) { parts.push(diagram(i)); nextDiagram += 300 * 1024; }
}
writeFileSync(out, `${parts.join('\n\n')}\n`);
