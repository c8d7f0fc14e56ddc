// Failures in the reader's language: every fixed text the backend can answer
// with, and the system errors it passes on, shown in all four locales with the
// file or link named; a diagram the library cannot read says so in the locale.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { useBrowser, waitInPage, ROOT } from './harness.mjs';

const shared = useBrowser();
const HAN = /[\u4e00-\u9fff]/u;
const SUBJECT = '/home/reader/文档/notes.md';

// The backend's own texts, read from its sources so that a new one cannot be
// added without the page knowing it: every Chinese string literal of the
// command code (dump mode writes to the terminal, not to the page).
function backendTexts() {
  const texts = new Set();
  const walk = (dir) => {
    for (const entry of readdirSync(join(ROOT, dir), { withFileTypes: true })) {
      const rel = join(dir, entry.name);
      if (entry.isDirectory()) walk(rel);
      else if (/\.(cpp|h)$/.test(entry.name)) {
        for (const line of readFileSync(join(ROOT, rel), 'utf8').split('\n')) {
          if (/^\s*\/\//.test(line)) continue;
          for (const [, literal] of line.matchAll(/"([^"\\]*)"/g)) if (HAN.test(literal)) texts.add(literal);
        }
      }
    }
  };
  for (const dir of ['services', 'placement']) walk(dir);
  return [...texts];
}

// A literal ending in a colon is followed by the path, link, side or label it is about.
const asAnswered = (literal) => (/[：:]$/.test(literal) ? `${literal}${SUBJECT}` : literal);

// The system errors the file commands pass on: after "path: " when the
// look-up fails, alone when the read does.
const ERRNOS = [[2, 'No such file or directory'], [13, 'Permission denied'], [20, 'Not a directory'],
  [21, 'Is a directory'], [36, 'File name too long'], [40, 'Too many levels of symbolic links'], [1, 'Operation not permitted']];
const systemTexts = () => ERRNOS.flatMap(([n, text]) => [`${SUBJECT}: ${text} (os error ${n})`, `${text} (os error ${n})`]);

async function describedInEveryLocale(page, wires) {
  return page.evaluate(async ([list, subject]) => {
    const { describeError } = await import('/src/js/errors.js');
    const i18n = await import('/src/js/i18n.js');
    const out = {};
    for (const code of i18n.LOCALES) {
      i18n.setLang(code);
      out[code] = list.map((wire) => describeError(wire, subject));
    }
    return out;
  }, [wires, SUBJECT]);
}

test('every backend failure text has its own words in all four locales, naming the file', async () => {
  const fixed = backendTexts();
  assert.ok(fixed.length >= 9, `found ${fixed.length} texts: ${fixed.join(' | ')}`);
  const wires = [...fixed.map(asAnswered), ...systemTexts()];
  const { page } = await shared.open({ host: { files: {} } });
  const said = await describedInEveryLocale(page, wires);
  wires.forEach((wire, i) => {
    const texts = Object.values(said).map((list) => list[i]);
    assert.equal(new Set(texts).size, 4, `${wire}: ${texts.join(' | ')}`);
    assert.ok(!HAN.test(said.en[i].replace(SUBJECT, '')), `English for ${wire}: ${said.en[i]}`);
    for (const [code, list] of Object.entries(said)) {
      const text = list[i];
      // Simplified Chinese may keep the backend's own words; the others never.
      if (code !== 'zh-CN') assert.notEqual(text, wire);
      if (!wire.endsWith('显示器')) assert.ok(text.includes(SUBJECT), `${wire} names its subject: ${text}`);
    }
  });
});

test('an unknown system error keeps the system words and names the file; texts the page does not know pass as they are', async () => {
  const { page } = await shared.open({ host: { files: {} } });
  const said = await describedInEveryLocale(page, [`${SUBJECT}: Input/output error (os error 5)`, 'Input/output error (os error 5)', 'unknown command: x']);
  assert.deepEqual(said.en, [`Could not read ${SUBJECT} (Input/output error (os error 5))`,
    `Could not read ${SUBJECT} (Input/output error (os error 5))`, 'unknown command: x']);
  assert.equal(said['zh-CN'][0], `读取失败：${SUBJECT}（Input/output error (os error 5)）`);
});

test('a path that is not UTF-8 or holds a NUL is named with visible marks', async () => {
  const { page } = await shared.open({ host: { files: {} } });
  const named = await page.evaluate(async () => {
    const { describeError } = await import('/src/js/errors.js');
    return [describeError('路径中含有 NUL 字符', '/d/a\0b.md'), describeError('/d/caf\udce9.md: No such file or directory (os error 2)')];
  });
  assert.deepEqual(named, ['路径中含有 NUL 字符：/d/a\u2400b.md', '找不到文件：/d/caf\ufffd.md']);
});

test("a diagram the library cannot read says so in the interface language", async () => {
  const doc = '# D\n\n```mermaid\ngraph TD\n  A-->\n```\n';
  for (const [locale, want] of [['zh-CN', '图表语法有误'], ['en', 'Syntax error in the diagram']]) {
    const { page, close } = await shared.open({ locale, host: { files: { '/d/d.md': doc }, answers: { cli_file: '/d/d.md' } } });
    await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('.error-text'), undefined, 20000);
    const texts = await page.$$eval('#doc .error-text', (nodes) => nodes.map((n) => n.textContent));
    assert.equal(texts[0], want);
    await close();
  }
});
