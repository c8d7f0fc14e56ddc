#!/usr/bin/env node
// Fails when a page module grows past the line limit: one job per module, and
// a module past a few hundred lines has taken on a second. The string table is
// data, one entry per text, and is left out.
// Usage: scripts/module-sizes.mjs [folder=src/js] [limit=400]
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve, relative, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const folder = resolve(root, process.argv[2] || 'src/js');
const limit = Number(process.argv[3] || 400);
const DATA = new Set(['strings.js']);

const long = readdirSync(folder)
  .filter((name) => name.endsWith('.js') && !DATA.has(name))
  .map((name) => ({ name, lines: readFileSync(join(folder, name), 'utf8').split('\n').length - 1 }))
  .filter(({ lines }) => lines > limit);
for (const { name, lines } of long) console.error(`${relative(root, join(folder, name))}: ${lines} lines, over ${limit}`);
if (long.length) process.exit(1);
console.log(`every module under ${relative(root, folder)} has at most ${limit} lines`);
