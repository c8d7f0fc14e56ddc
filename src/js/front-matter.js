// YAML front matter for the built-in renderer, in the backend's shape and by
// its rules (services/render/front_matter.cpp): a block that opens the file
// with a "---" line, whose first meaningful line is "key:", closed by a "---"
// or "..." line, becomes table.front-matter, one row per top-level key; a
// value written over several lines is kept as its source in a code element.

const DELIMITER = /^(?:---|\.\.\.)[ \t]*$/;

function keyOf(line) {
  // The key ends at the first colon that white space or the line's end follows.
  for (let i = 0; i < line.length; i++) {
    if (line[i] !== ':' || (i + 1 < line.length && line[i + 1] !== ' ' && line[i + 1] !== '\t')) continue;
    const key = line.slice(0, i).trim();
    if (!key || /^[\s#-]/.test(line)) return null;
    return { key, value: line.slice(i + 1).trim() };
  }
  return null;
}

const blank = (line) => !line.trim();
const comment = (line) => line.startsWith('#');

// { yaml, body } when text opens with front matter, else null.
export function splitFrontMatter(text) {
  const src = text.startsWith('\ufeff') ? text.slice(1) : text;
  const lines = src.split('\n');
  const strip = (l) => (l.endsWith('\r') ? l.slice(0, -1) : l);
  if (lines.length < 2 || strip(lines[0]).trimEnd() !== '---') return null;
  let meaningful = false;
  for (let i = 1; i < lines.length; i++) {
    const line = strip(lines[i]);
    if (DELIMITER.test(line)) {
      if (!meaningful) return null;
      const yaml = lines.slice(1, i).join('\n');
      return { yaml: i > 1 ? `${yaml}\n` : '', body: lines.slice(i + 1).join('\n') };
    }
    if (!meaningful && !blank(line) && !comment(line)) {
      if (!keyOf(line)) return null;
      meaningful = true;
    }
  }
  return null;
}

const unquoted = (v) => (v.length >= 2 && (v[0] === '"' || v[0] === "'") && v.at(-1) === v[0] ? v.slice(1, -1) : v);

// The lines without the indentation they all share, so a nested list reads
// from the margin.
function dedented(lines) {
  const used = lines.filter((l) => !blank(l)).map((l) => l.search(/[^ \t]/));
  const common = used.length ? Math.min(...used) : 0;
  return common ? lines.map((l) => l.slice(common)) : lines;
}

function entriesOf(yaml) {
  const entries = [];
  for (const raw of yaml.split('\n')) {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    const kv = keyOf(line);
    if (kv) {
      entries.push({ ...kv, nested: [] });
    } else if (entries.length && !comment(line)) {
      const last = entries.at(-1);
      if (last.nested.length || !blank(line)) last.nested.push(line.trimEnd());
    }
  }
  for (const e of entries) {
    while (e.nested.length && !e.nested.at(-1)) e.nested.pop();
    e.nested = dedented(e.nested);
  }
  return entries;
}

export function frontMatterHtml(yaml, escapeHtml) {
  let out = '<table class="front-matter">\n<tbody>\n';
  for (const e of entriesOf(yaml)) {
    out += `<tr>\n<th>${escapeHtml(e.key)}</th>\n<td>`;
    if (!e.nested.length) out += escapeHtml(unquoted(e.value));
    else out += `<code>${escapeHtml((e.value ? `${e.value}\n` : '') + e.nested.join('\n'))}</code>`;
    out += '</td>\n</tr>\n';
  }
  return `${out}</tbody>\n</table>\n`;
}

// Renders src with md, its front matter as the table.
export function renderWithFrontMatter(md, src) {
  const front = splitFrontMatter(src);
  if (!front) return md.render(src);
  const table = frontMatterHtml(front.yaml, md.utils.escapeHtml);
  return front.body ? table + md.render(front.body) : table;
}
