// The highlighter's language table the page ships must be the one the pinned
// highlighter gives: a stale table would leave a language plain, or load a
// file that is not there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { languageTable } from '../../scripts/split-highlight.mjs';
import { LANGUAGE_OF, FILES_OF } from '../../src/js/code-languages.js';
import { codeLanguages } from '../../src/js/libs.js';

const CDN = new URL('../../node_modules/@highlightjs/cdn-assets', import.meta.url).pathname;

test('the shipped language table is the pinned highlighter\'s, and every file it names exists', () => {
  const table = languageTable(CDN);
  assert.deepEqual(LANGUAGE_OF, table.names);
  assert.deepEqual(FILES_OF, table.files);
  for (const language of Object.keys(FILES_OF))
    assert.ok(existsSync(`${CDN}/languages/${language}.min.js`), language);
});

test('a source asks for the languages its fences and code classes name, with what they embed', () => {
  const cases = [
    { src: 'no code at all', want: [] },
    { src: '```js\nx\n```', want: ['css', 'graphql', 'javascript', 'xml'] },
    { src: '~~~ Python {.numberLines}\nx\n~~~\n```C++\ny\n```', want: ['cpp', 'python'] },
    { src: '> ```yml\n> a: 1\n> ```', want: ['ruby', 'yaml'] },
    { src: '<pre><code class="language-rust">fn</code></pre>', want: ['rust'] },
    { src: '```foolang\nx\n```\n```constructor\n```\n```toString\n```', want: [] },
  ];
  for (const { src, want } of cases) assert.deepEqual(codeLanguages(src).sort(), want, src);
});
