// The three embedded fonts: their coverage, their weight axis, their licences, and
// that the page really loads them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { ROOT, useBrowser, waitInPage } from './harness.mjs';

const FONTS = join(ROOT, 'src', 'fonts');

// The WOFF2 table tags in the order of their one-byte index.
const KNOWN_TAGS = [
  'cmap', 'head', 'hhea', 'hmtx', 'maxp', 'name', 'OS/2', 'post', 'cvt ', 'fpgm', 'glyf', 'loca', 'prep', 'CFF ',
  'VORG', 'EBDT', 'EBLC', 'gasp', 'hdmx', 'kern', 'LTSH', 'PCLT', 'VDMX', 'vhea', 'vmtx', 'BASE', 'GDEF', 'GPOS',
  'GSUB', 'EBSC', 'JSTF', 'MATH', 'CBDT', 'CBLC', 'COLR', 'CPAL', 'SVG ', 'sbix', 'acnt', 'avar', 'bdat', 'bloc',
  'bsln', 'cvar', 'fdsc', 'feat', 'fmtx', 'fvar', 'gvar', 'hsty', 'just', 'lcar', 'mort', 'morx', 'opbd', 'prop',
  'trak', 'Zapf', 'Silf', 'Glat', 'Gloc', 'Feat', 'Sill',
];

// Unpacks the tables of a WOFF2 file (without undoing the glyf/loca transform,
// which these checks do not need).
function woff2Tables(path) {
  const buf = readFileSync(path);
  assert.equal(buf.toString('latin1', 0, 4), 'wOF2', path);
  const numTables = buf.readUInt16BE(12);
  const compressedSize = buf.readUInt32BE(20);
  let pos = 48;
  const base128 = () => {
    let value = 0;
    for (let i = 0; i < 5; i++) {
      const byte = buf[pos++];
      value = value * 128 + (byte & 0x7f);
      if (!(byte & 0x80)) return value;
    }
    throw new Error('bad UIntBase128');
  };
  const entries = [];
  for (let i = 0; i < numTables; i++) {
    const flags = buf[pos++];
    let tag = KNOWN_TAGS[flags & 0x3f];
    if ((flags & 0x3f) === 63) { tag = buf.toString('latin1', pos, pos + 4); pos += 4; }
    const version = flags >> 6;
    const origLength = base128();
    const transformed = tag === 'glyf' || tag === 'loca' ? version !== 3 : version !== 0;
    const length = transformed ? base128() : origLength;
    entries.push({ tag, length });
  }
  const data = brotliDecompressSync(buf.subarray(pos, pos + compressedSize));
  const tables = {};
  let offset = 0;
  for (const { tag, length } of entries) {
    tables[tag.trimEnd()] = data.subarray(offset, offset + length);
    offset += length;
  }
  return tables;
}

// Every code point the font maps to a real glyph, from its best Unicode cmap subtable.
function codePoints(cmap) {
  const count = cmap.readUInt16BE(2);
  const subtables = [];
  for (let i = 0; i < count; i++) {
    const platform = cmap.readUInt16BE(4 + i * 8);
    const encoding = cmap.readUInt16BE(6 + i * 8);
    const offset = cmap.readUInt32BE(8 + i * 8);
    subtables.push({ platform, encoding, offset, format: cmap.readUInt16BE(offset) });
  }
  const points = new Set();
  const full = subtables.find((s) => s.format === 12);
  if (full) {
    const groups = cmap.readUInt32BE(full.offset + 12);
    for (let g = 0; g < groups; g++) {
      const at = full.offset + 16 + g * 12;
      const [first, last, glyph] = [cmap.readUInt32BE(at), cmap.readUInt32BE(at + 4), cmap.readUInt32BE(at + 8)];
      for (let c = first; c <= last; c++) if (glyph + (c - first) !== 0) points.add(c);
    }
    return points;
  }
  const bmp = subtables.find((s) => s.format === 4);
  const o = bmp.offset;
  const segs = cmap.readUInt16BE(o + 6) / 2;
  const ends = o + 14;
  const starts = ends + segs * 2 + 2;
  const deltas = starts + segs * 2;
  const ranges = deltas + segs * 2;
  for (let s = 0; s < segs; s++) {
    const end = cmap.readUInt16BE(ends + s * 2);
    const start = cmap.readUInt16BE(starts + s * 2);
    const delta = cmap.readInt16BE(deltas + s * 2);
    const rangeOffset = cmap.readUInt16BE(ranges + s * 2);
    for (let c = start; c <= end && c !== 0xffff; c++) {
      let glyph;
      if (rangeOffset === 0) glyph = (c + delta) & 0xffff;
      else {
        const raw = cmap.readUInt16BE(ranges + s * 2 + rangeOffset + (c - start) * 2);
        glyph = raw === 0 ? 0 : (raw + delta) & 0xffff;
      }
      if (glyph !== 0) points.add(c);
    }
  }
  return points;
}

function axes(fvar) {
  const at = fvar.readUInt16BE(4);
  const count = fvar.readUInt16BE(8);
  const list = [];
  for (let i = 0; i < count; i++) {
    const o = at + i * 20;
    list.push({ tag: fvar.toString('latin1', o, o + 4), min: fvar.readInt32BE(o + 4) / 65536, max: fvar.readInt32BE(o + 12) / 65536 });
  }
  return list;
}

const range = (first, last) => Array.from({ length: last - first + 1 }, (_, i) => first + i);
const ASCII = range(0x20, 0x7e);

// The 6,763 hanzi of GB2312 (rows 0xB0-0xF7), decoded with the GB18030 decoder,
// which reads the GB2312 area the same way; the empty end of row 0xD7 decodes to
// private-use characters and is left out.
function gb2312Hanzi() {
  const decoder = new TextDecoder('gb18030');
  const out = new Set();
  for (let lead = 0xb0; lead <= 0xf7; lead++) {
    for (let trail = 0xa1; trail <= 0xfe; trail++) {
      const c = decoder.decode(Uint8Array.of(lead, trail)).codePointAt(0);
      if (c < 0xe000 || c > 0xf8ff) out.add(c);
    }
  }
  return out;
}

const CASES = [
  { file: 'Inter-subset.woff2', count: 434, licence: 'LICENSE-Inter.txt', must: [...ASCII, ...range(0xa0, 0xac), ...range(0xae, 0xff), 0x2014, 0x2192, 0x20ac, 0x2122] },
  { file: 'NotoSansSC-subset.woff2', count: 7575, licence: 'LICENSE-NotoSansSC.txt', must: [...ASCII, ...gb2312Hanzi(), 0x3001, 0x3002, 0xff0c, 0x201c] },
  { file: 'JetBrainsMono-subset.woff2', count: 453, licence: 'LICENSE-JetBrainsMono.txt', must: [...ASCII, ...range(0xa0, 0xff), ...range(0x2500, 0x259f), 0x2192, 0x2260] },
];

test('each font covers exactly its character set and has one weight axis', () => {
  assert.equal(gb2312Hanzi().size, 6763);
  for (const { file, count, must } of CASES) {
    const tables = woff2Tables(join(FONTS, file));
    const points = codePoints(tables.cmap);
    assert.equal(points.size, count, file);
    const missing = must.filter((c) => !points.has(c));
    assert.deepEqual(missing.map((c) => c.toString(16)), [], `${file} lacks characters`);
    const [axis, ...others] = axes(tables.fvar);
    assert.equal(axis.tag, 'wght', file);
    assert.deepEqual(others, [], `${file} has only a weight axis`);
    assert.equal(axis.min, 100, file);
    assert.ok(axis.max >= 800, `${file} reaches bold weights`);
  }
});

test('each font ships with its Open Font License text', () => {
  for (const { licence } of CASES) {
    const text = readFileSync(join(FONTS, licence), 'utf8');
    assert.match(text, /SIL Open Font License,? Version 1\.1/, licence);
  }
});

const shared = useBrowser();

test('the page loads the three families from its own fonts folder', async () => {
  const { page } = await shared.open();
  await waitInPage(page, () => document.querySelectorAll('#langs button').length === 4);
  const loaded = await page.evaluate(async () => {
    const probes = [["16px 'MD Inter'", 'Aa'], ["16px 'MD Sans SC'", '中文'], ["16px 'MD Mono'", '┌─┐']];
    const out = {};
    for (const [font, text] of probes) out[font] = (await document.fonts.load(font, text)).map((f) => f.status);
    return out;
  });
  assert.deepEqual(loaded, { "16px 'MD Inter'": ['loaded'], "16px 'MD Sans SC'": ['loaded'], "16px 'MD Mono'": ['loaded'] });
  // The header's Chinese interface text is set in the embedded face.
  const family = await page.evaluate(() => getComputedStyle(document.querySelector('#fname')).fontFamily);
  assert.match(family, /^"?MD Inter"?, "?MD Sans SC"?/);
});
