// Real documents nobody here wrote: every distinct README.md under node_modules
// (there after `npm ci`; never committed) through the dump mode of the real
// program. Fails (exit status 1) on any failed or empty dump. Prints:
//   documents  distinct READMEs (by content) and how many dumps failed
//   time       median and worst wall time of one dump, and each as a ratio to
//              the reference run: the same program dumping a one-line document
//              (process start and exit), so the ratio, not the machine, compares
//   links      in-page links the authors wrote ("#…"; the renderer's footnote
//              links left out), and how many reach a target: before, an element
//              of the document with that id or a contents-column heading id;
//              after, the same or a heading by its anchor (src/js/anchors.js);
//              "#" and "#top" (the page's top) counted apart
//
//   TALLOWEN_BIN=build/release/app/tallowenmd node bench/readmes/run.mjs [node_modules folder]
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { anchorIndex, decoded } from '../../src/js/anchors.js';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BIN = process.env.TALLOWEN_BIN || join(ROOT, 'build', 'release', 'app', 'tallowenmd');
const MODULES = process.argv[2] || join(ROOT, 'node_modules');
const REFERENCE_RUNS = 21;

function* readmes(dir) {
  let entries;
  try { entries = readdirSync(dir, { withFileTypes: true }); } catch { return; }
  for (const e of entries) {
    const path = join(dir, e.name);
    if (e.isDirectory()) yield* readmes(path);
    else if (e.isFile() && e.name === 'README.md') yield path;
  }
}

const work = mkdtempSync(join(tmpdir(), 'tl-readmes-'));
const out = join(work, 'out.html');

// Wall time of one dump in ms, and its output (null when it failed).
function dump(input) {
  rmSync(out, { force: true });
  const start = process.hrtime.bigint();
  const run = spawnSync(BIN, ['--dump-html', input, out], { encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) return { ms, html: null, why: `status ${run.status} ${run.signal || ''} ${run.stderr.trim()}` };
  return { ms, html: readFileSync(out, 'utf8') };
}

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"' };
const textOf = (html) => html.replace(/<[^>]*>/g, '')
  .replace(/&(amp|lt|gt|quot);|&#(\d+);|&#x([0-9a-f]+);/gi, (_, name, dec, hex) => (name ? ENTITIES[name.toLowerCase()]
    : String.fromCodePoint(dec ? Number(dec) : parseInt(hex, 16))));

// The contents column's id for an h2/h3 at index i (src/js/toc.js).
const contentsId = (text, i) => `h-${i}-${text.trim().slice(0, 24).replace(/[\s/]+/g, '-')}`;

function links(html) {
  const headings = [...html.matchAll(/<h([1-6])>([\s\S]*?)<\/h\1>/g)].map((m) => ({ level: m[1], text: textOf(m[2]) }));
  const ids = new Set([...html.matchAll(/ id="([^"]*)"/g)].map((m) => textOf(m[1])));
  const before = new Set(ids);
  headings.filter((h) => h.level === '2' || h.level === '3').forEach((h, i) => before.add(contentsId(h.text, i)));
  const texts = headings.map((h) => h.text);
  const tally = { all: 0, top: 0, before: 0, after: 0 };
  for (const m of html.matchAll(/(<sup class="footnote-ref">)?<a href="(#[^"]*)"( class="footnote-backref")?/g)) {
    if (m[1] || m[3]) continue;
    const href = textOf(m[2]);
    tally.all += 1;
    if (/^#(top)?$/i.test(href)) { tally.top += 1; continue; }
    const id = decoded(href.slice(1));
    if (before.has(id)) tally.before += 1;
    if (ids.has(id) || anchorIndex(href.slice(1), texts) >= 0) tally.after += 1;
  }
  return tally;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (n, of) => `${((100 * n) / Math.max(1, of)).toFixed(1)} %`;

const reference = join(work, 'reference.md');
writeFileSync(reference, '# One line\n');
const refTimes = Array.from({ length: REFERENCE_RUNS }, () => dump(reference).ms);

const seen = new Set();
const times = [];
const failures = [];
const total = { all: 0, top: 0, before: 0, after: 0 };
let worst = { ms: 0, path: '' };
let callouts = 0;
let bytes = 0;
for (const path of readmes(MODULES)) {
  const text = readFileSync(path);
  const hash = createHash('sha256').update(text).digest('hex');
  if (seen.has(hash)) continue;
  seen.add(hash);
  bytes += statSync(path).size;
  const { ms, html, why } = dump(path);
  times.push(ms);
  if (ms > worst.ms) worst = { ms, path };
  if (html === null) { failures.push(`${path}: ${why}`); continue; }
  if (text.toString().trim() && !html.trim()) { failures.push(`${path}: empty output`); continue; }
  callouts += (html.match(/<div class="alert alert-/g) || []).length;
  for (const [k, v] of Object.entries(links(html))) total[k] += v;
}
rmSync(work, { recursive: true, force: true });

const ref = median(refTimes);
const rest = total.all - total.top;
console.log(`documents   ${seen.size} distinct README.md (${(bytes / 1024).toFixed(0)} KiB) under ${MODULES}`);
console.log(`failures    ${failures.length}`);
for (const f of failures) console.log(`  ${f}`);
console.log(`reference   ${ref.toFixed(1)} ms: a one-line document, median of ${REFERENCE_RUNS}`);
console.log(`median      ${median(times).toFixed(1)} ms per document (${(median(times) / ref).toFixed(2)}x reference)`);
console.log(`worst       ${worst.ms.toFixed(1)} ms (${(worst.ms / ref).toFixed(2)}x reference): ${worst.path}`);
console.log(`callouts    ${callouts}`);
console.log(`links       ${total.all} in-page links; ${total.top} to the page top ("#", "#top")`);
console.log(`  before    ${total.before} of ${rest} others reach a target (${pct(total.before, rest)})`);
console.log(`  after     ${total.after} of ${rest} others reach a target (${pct(total.after, rest)})`);
process.exitCode = failures.length || !seen.size ? 1 : 0;
