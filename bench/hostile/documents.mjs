// The hostile documents of the security review, each as the files of one
// test folder: "doc.md" and whatever it points at.
import { bigDocument } from '../../tests/e2e/big-doc.mjs';

const MIB = 1024 * 1024;
const repeat = (unit, bytes, head = '') => head + unit.repeat(Math.floor((bytes - head.length) / unit.length));
const wideHeader = (columns) => `${'a|'.repeat(columns)}\n${'-|'.repeat(columns)}\n`;
const numberedFootnotes = (n) => Array.from({ length: n }, (_, i) => `[^${i}]`).join('')
  + '\n\n' + Array.from({ length: n }, (_, i) => `[^${i}]: n\n`).join('\n');

// A file of `bytes` that starts like a PNG: read as an image, never decodable.
const pngLike = (bytes) => Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), Buffer.alloc(bytes - 8)]);

// name → { files, links: [[link, target]] } (links are symbolic links made in the folder)
export const HOSTILE = {
  'reference readme 1 MiB': () => ({ files: { 'doc.md': bigDocument(MIB) } }),
  'a gantt 1 ms ticks': () => ({ files: { 'doc.md': '```mermaid\ngantt\n  dateFormat x\n  axisFormat %L\n  tickInterval 1millisecond\n  section S\n  T1 :t1, 0, 100000000000\n```\n' } }),
  'b *[a](b) 1 MiB': () => ({ files: { 'doc.md': repeat('*[a](b)', MIB) } }),
  'b split *[a](b) 1 MiB': () => ({ files: { 'doc.md': repeat('*[a](b)'.repeat(1000) + '\n\n', MIB) } }),
  'c a|b rows 1 MiB': () => ({ files: { 'doc.md': repeat('a|b\n-|-\n', MIB) } }),
  'c a|b rows 4 MiB': () => ({ files: { 'doc.md': repeat('a|b\n-|-\n', 4 * MIB) } }),
  'd 10,000 columns 1 MiB': () => ({ files: { 'doc.md': repeat('x\n', MIB, wideHeader(10000)) } }),
  'e task items 1 MiB': () => ({ files: { 'doc.md': repeat('- [ ] x\n', MIB) } }),
  'e list items 1 MiB': () => ({ files: { 'doc.md': repeat('- x\n', MIB) } }),
  'e 60,000 footnotes': () => ({ files: { 'doc.md': numberedFootnotes(60000) } }),
  'e *a 1 MiB': () => ({ files: { 'doc.md': repeat('*a', MIB) } }),
  'e > 1 MiB': () => ({ files: { 'doc.md': '>'.repeat(MIB) } }),
  'e one 1 MiB line': () => ({ files: { 'doc.md': 'a'.repeat(MIB) } }),
  'e [ 1 MiB': () => ({ files: { 'doc.md': '['.repeat(MIB) } }),
  // One run the engine cannot break a line in, without the brackets' parsing.
  'e ( 1 MiB': () => ({ files: { 'doc.md': '('.repeat(MIB) } }),
  'e NUL 64 MiB': () => ({ files: { 'doc.md': Buffer.alloc(64 * MIB) } }),
  'f one 220 KB formula': () => ({ files: { 'doc.md': `$$${'\\frac{a}{b}'.repeat(20000)}$$\n` } }),
  'f nested 20 KB formula': () => ({ files: { 'doc.md': `$${'\\frac{1}{'.repeat(2000)}x${'}'.repeat(2000)}$\n` } }),
  'f 100,000 formulas': () => ({ files: { 'doc.md': Array.from({ length: 100000 }, (_, i) => `$x^{${i}}$`).join(' ') + '\n' } }),
  'g 300 images of /dev/zero': () => ({
    files: { 'doc.md': '![z](z.png)\n'.repeat(300) },
    links: [['z.png', '/dev/zero']],
  }),
  'g 40 names of one 30 MB image': () => ({
    files: { 'doc.md': Array.from({ length: 40 }, (_, i) => `![i](i${i}.png)\n`).join(''), 'big.png': pngLike(30 * 1000 * 1000) },
    links: Array.from({ length: 40 }, (_, i) => [`i${i}.png`, 'big.png']),
  }),
};
