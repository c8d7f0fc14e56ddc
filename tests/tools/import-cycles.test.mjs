// The import-circle check of the lint stage: it must see every form of a
// relative import the page uses, or it would pass a circle unseen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, basename } from 'node:path';
import { importGraph, findCycles } from '../../scripts/import-cycles.mjs';

function circlesIn(files) {
  const dir = mkdtempSync(join(tmpdir(), 'import-cycles-'));
  try {
    for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
    return findCycles(importGraph(dir)).map((cycle) => cycle.map((f) => basename(f)).join(' '));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('a graph that reads top-down has no circle', () => {
  assert.deepEqual(circlesIn({
    'main.js': "import { a } from './a.js';\nimport { b } from './b.js';\n",
    'a.js': "import { b } from './b.js';\nexport const a = b;\n",
    'b.js': 'export const b = 1;\n',
  }), []);
});

test('circles are found through every import form', () => {
  const cases = [
    { name: 'named import', a: "import { b } from './b.js';" },
    { name: 'import over several lines', a: "import {\n  b,\n  c,\n} from './b.js';" },
    { name: 'namespace import', a: "import * as B from './b.js';" },
    { name: 'bare import', a: "import './b.js';" },
    { name: 're-export', a: "export { b } from './b.js';" },
    { name: 'double quotes', a: 'import { b } from "./b.js";' },
  ];
  for (const { name, a } of cases) {
    assert.deepEqual(circlesIn({ 'a.js': a, 'b.js': "import { a } from './a.js';" }), ['a.js b.js a.js'], name);
  }
});

test('a longer circle is named along its whole length', () => {
  assert.deepEqual(circlesIn({
    'a.js': "import './b.js';",
    'b.js': "import './c.js';",
    'c.js': "import './a.js';",
  }), ['a.js b.js c.js a.js']);
});
