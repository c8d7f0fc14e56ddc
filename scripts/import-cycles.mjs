#!/usr/bin/env node
// Fails when the page's modules import each other in a circle. A circle makes
// the order in which modules run depend on which one happens to be imported
// first, and it hides who depends on whom; the page's graph reads top-down.
// Usage: scripts/import-cycles.mjs [folder]   (default: src/js)
import { readdirSync, readFileSync } from 'node:fs';
import { join, dirname, resolve, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const folder = resolve(root, process.argv[2] || 'src/js');

// Static imports and re-exports with a relative specifier; the page's modules
// are plain ES modules without a bundler, so this form is the whole graph.
const IMPORT = /^\s*(?:import|export)\s[^;]*?from\s*['"](\.{1,2}\/[^'"]+)['"]|^\s*import\s*['"](\.{1,2}\/[^'"]+)['"]/gm;

function modulesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return modulesUnder(path);
    return /\.m?js$/.test(entry.name) ? [path] : [];
  });
}

export function importGraph(dir) {
  const graph = new Map();
  for (const file of modulesUnder(dir)) {
    const text = readFileSync(file, 'utf8');
    const targets = [...text.matchAll(IMPORT)].map((m) => resolve(dirname(file), m[1] || m[2]));
    graph.set(file, targets);
  }
  return graph;
}

// Every circle once, as the list of modules along it, found by a depth-first
// walk that reports a back edge to a module still on the walk's path.
export function findCycles(graph) {
  const cycles = [];
  const done = new Set();
  const path = [];
  const onPath = new Set();
  const visit = (node) => {
    path.push(node);
    onPath.add(node);
    for (const next of graph.get(node) || []) {
      if (onPath.has(next)) cycles.push([...path.slice(path.indexOf(next)), next]);
      else if (!done.has(next) && graph.has(next)) visit(next);
    }
    path.pop();
    onPath.delete(node);
    done.add(node);
  };
  for (const node of [...graph.keys()].sort()) if (!done.has(node)) visit(node);
  return cycles;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const cycles = findCycles(importGraph(folder));
  for (const cycle of cycles) {
    console.error(`import circle: ${cycle.map((f) => relative(folder, f)).join(' -> ')}`);
  }
  if (cycles.length) process.exit(1);
  console.log(`no import circle under ${relative(root, folder) || '.'}`);
}
