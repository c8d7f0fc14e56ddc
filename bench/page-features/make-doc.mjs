// Writes a realistic Markdown document for the page benchmarks: prose in English
// and Chinese, headings, lists, tables, 200 fenced code blocks in ten languages,
// 50 formulas and 3 Mermaid diagrams per megabyte-sized unit; the 10 MB document
// repeats the unit ten times. Deterministic, so runs compare.
//   node bench/page-features/make-doc.mjs OUT.md [units=1]
import { writeFileSync } from 'node:fs';

let seed = 42;
const rand = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
const pick = (list) => list[rand(list.length)];

const WORDS = 'the reader renders every line of code with its own number so that a click copies exactly that line while tables formulas and diagrams keep their place in the document and the contents follow the scroll position of the window'.split(' ');
const HANZI = '阅读器把每一行代码都编上行号点击即可复制这一行表格公式和流程图都保留在文档中目录会跟随窗口的滚动位置高亮当前章节'.split('');

function sentence() {
  const n = 8 + rand(14);
  const words = Array.from({ length: n }, () => pick(WORDS));
  words[0] = words[0][0].toUpperCase() + words[0].slice(1);
  if (rand(4) === 0) words.splice(3, 0, `**${pick(WORDS)}**`);
  if (rand(5) === 0) words.splice(5, 0, `\`${pick(WORDS)}_${rand(99)}\``);
  if (rand(7) === 0) words.splice(2, 0, `[${pick(WORDS)}](https://example.com/${pick(WORDS)})`);
  return words.join(' ') + '.';
}
const chinese = () => Array.from({ length: 30 + rand(40) }, () => pick(HANZI)).join('') + '。';
const paragraph = () => Array.from({ length: 3 + rand(4) }, () => (rand(3) === 0 ? chinese() : sentence())).join(' ');

const CODE = {
  js: (i) => `function handle${i}(event, options = {}) {\n  const lines = event.text.split('\\n');\n  for (let n = 0; n < lines.length; n++) {\n    if (lines[n].startsWith('#')) continue; // comment ${i}\n    options.out?.push({ n, text: lines[n].trim() });\n  }\n  return options.out ?? [];\n}`,
  python: (i) => `def parse_${i}(path: str) -> dict:\n    """Read a config file and return its sections."""\n    result = {}\n    with open(path, encoding="utf-8") as f:\n        for no, line in enumerate(f, 1):\n            if line.startswith("["):\n                result[line.strip("[]\\n")] = no\n    return result`,
  rust: (i) => `pub fn checksum_${i}(data: &[u8]) -> u32 {\n    let mut a: u32 = 1;\n    let mut b: u32 = 0;\n    for byte in data.iter() {\n        a = (a + *byte as u32) % 65521;\n        b = (b + a) % 65521;\n    }\n    (b << 16) | a\n}`,
  go: (i) => `func Serve${i}(w http.ResponseWriter, r *http.Request) {\n\tname := r.URL.Query().Get("name")\n\tif name == "" {\n\t\thttp.Error(w, "missing name", http.StatusBadRequest)\n\t\treturn\n\t}\n\tfmt.Fprintf(w, "hello %s\\n", name)\n}`,
  bash: (i) => `#!/usr/bin/env bash\nset -euo pipefail\nfor f in docs/*.md; do\n  echo "checking $f (${i})"\n  grep -c '^#' "$f" || true\ndone`,
  json: (i) => `{\n  "name": "item-${i}",\n  "version": "1.${i}.0",\n  "tags": ["reader", "markdown", "copy"],\n  "enabled": true,\n  "limits": { "lines": ${i * 10}, "bytes": 67108864 }\n}`,
  yaml: (i) => `service:\n  name: reader-${i}\n  replicas: 3\n  env:\n    - LANG=zh_CN.UTF-8\n    - WRAP=0\n  ports: [8080, 8443]`,
  cpp: (i) => `#include <string>\n#include <vector>\n\nstd::vector<std::string> split${i}(const std::string& s, char sep) {\n  std::vector<std::string> out;\n  std::string cur;\n  for (char c : s) {\n    if (c == sep) { out.push_back(cur); cur.clear(); } else { cur += c; }\n  }\n  out.push_back(cur);\n  return out;\n}`,
  sql: (i) => `SELECT d.name, COUNT(l.id) AS lines\nFROM documents d\nJOIN lines l ON l.doc_id = d.id\nWHERE d.size < ${i * 1000}\nGROUP BY d.name\nORDER BY lines DESC;`,
  '': (i) => `plain text block ${i}\n  indented line\n\nafter an empty line`,
};
const LANGS = Object.keys(CODE);

function codeBlock(i) {
  const lang = LANGS[i % LANGS.length];
  let body = CODE[lang](i);
  // Some blocks are long, as real documents have: repeat the body.
  const times = rand(10) === 0 ? 8 : 1 + rand(2);
  body = Array.from({ length: times }, () => body).join('\n\n');
  return '```' + lang + '\n' + body + '\n```';
}

function table(i) {
  const rows = 4 + rand(6);
  const head = '| Key | Value | Note |\n|---|---:|---|';
  const body = Array.from({ length: rows }, (_, r) => `| k${i}_${r} | ${rand(100000)} | ${pick(WORDS)} ${pick(HANZI)}${pick(HANZI)} |`).join('\n');
  return `${head}\n${body}`;
}

const FORMULAS = [
  (i) => `The bound $\\sum_{k=1}^{${i}} k^2 = \\frac{n(n+1)(2n+1)}{6}$ holds for every n.`,
  (i) => `$$\\int_0^{${i}} e^{-x^2}\\,dx \\le \\frac{\\sqrt{\\pi}}{2}$$`,
  (i) => `Energy $E = mc^2$ and momentum $p = \\gamma m v$ in frame ${i}.`,
];
const MERMAID = (i) => '```mermaid\ngraph TD\n  A' + i + '[Open file] --> B' + i + '{Valid UTF-8?}\n  B' + i + ' -->|yes| C' + i + '[Render]\n  B' + i + ' -->|no| D' + i + '[GB18030]\n  D' + i + ' --> C' + i + '\n```';

// One unit: 200 code blocks, 50 formulas, 3 diagrams, tables, about 1 MB.
function unit(u) {
  const parts = [];
  let code = 0;
  let math = 0;
  let chapter = 0;
  while (code < 200) {
    if (code % 10 === 0) parts.push(`## Chapter ${u}.${chapter++} ${pick(WORDS)} / ${pick(WORDS)}`);
    if (code % 3 === 0) parts.push(`### Section ${u}.${code} ${pick(WORDS)}`);
    for (let p = 0; p < 12; p++) parts.push(paragraph());
    parts.push(`- ${sentence()}\n- ${chinese()}\n- [ ] ${sentence()}`);
    parts.push(codeBlock(u * 200 + code++));
    if (code % 4 === 0 && math < 50) parts.push(FORMULAS[math % FORMULAS.length](u * 50 + math++));
    if (code % 8 === 0) parts.push(table(code));
    if (code % 67 === 1) parts.push(MERMAID(u * 3 + Math.floor(code / 67)));
  }
  return parts.join('\n\n');
}

const [out, units = '1'] = process.argv.slice(2);
if (!out) { console.error('usage: make-doc.mjs OUT.md [units]'); process.exit(2); }
const text = `# Benchmark document\n\n${Array.from({ length: Number(units) }, (_, u) => unit(u)).join('\n\n')}\n`;
writeFileSync(out, text);
console.log(`${out}: ${(Buffer.byteLength(text) / 1e6).toFixed(2)} MB`);
