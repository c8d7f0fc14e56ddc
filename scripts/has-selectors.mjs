#!/usr/bin/env node
// Fails when a style sheet of the page uses :has() anywhere but on the
// element a selector styles. WebKit answers a change that such a selector
// names (a class added anywhere) by matching it against the whole page when
// more of the selector follows the :has(): "a:has(.x) > b" made every change
// of an "active" class cost about 0.1 s in a 1 MB document, the contents'
// entry at each heading a PageDown passes included. "a:has(.x)" alone costs
// nothing; hand what it decides down to the children with custom properties.
// Usage: scripts/has-selectors.mjs [folder]   (default: src; vendor/ is left out)
import { readdirSync, readFileSync } from 'node:fs';
import { join, dirname, resolve, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const folder = resolve(root, process.argv[2] || 'src');

function sheetsUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'vendor' ? [] : sheetsUnder(path);
    return entry.name.endsWith('.css') ? [path] : [];
  });
}

// The selectors of a style sheet: the text before each "{" that is not an
// at-rule's, split at its top-level commas.
export function selectorsOf(css) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'/g, '""');
  const out = [];
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '{' || c === '}' || c === ';') {
      const head = text.slice(start, i).trim();
      if (c === '{' && head && !head.startsWith('@')) out.push(...splitTopLevel(head));
      start = i + 1;
    }
  }
  return out;
}

function splitTopLevel(selector) {
  const parts = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < selector.length; i++) {
    if (selector[i] === '(') depth++;
    else if (selector[i] === ')') depth--;
    else if (selector[i] === ',' && depth === 0) {
      parts.push(selector.slice(from, i).trim());
      from = i + 1;
    }
  }
  parts.push(selector.slice(from).trim());
  return parts.filter(Boolean);
}

// Whether some :has() of the selector is followed by a combinator, so that it
// decides about an element other than the one styled.
export function hasBeforeCombinator(selector) {
  for (let at = selector.indexOf(':has('); at >= 0; at = selector.indexOf(':has(', at + 1)) {
    let depth = 0;
    let end = at + 4;
    for (; end < selector.length; end++) {
      if (selector[end] === '(') depth++;
      else if (selector[end] === ')' && --depth === 0) break;
    }
    if (combinatorAfter(selector, end + 1)) return true;
  }
  return false;
}

// The rest of the compound selector may follow (":hover", ".on",
// ":nth-child(2n+1)"); a combinator outside parentheses ends it. A closing
// parenthesis ends an enclosing :is() or :not(), and what follows that counts too.
function combinatorAfter(selector, from) {
  let depth = 0;
  for (let i = from; i < selector.length; i++) {
    const c = selector[i];
    if (c === '(') depth++;
    else if (c === ')') depth = Math.max(0, depth - 1);
    else if (depth === 0 && /[\s>+~]/.test(c) && selector.slice(i).trim() && !/^[\s>+~]*\)/.test(selector.slice(i))) return true;
  }
  return false;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let bad = 0;
  for (const file of sheetsUnder(folder)) {
    for (const selector of selectorsOf(readFileSync(file, 'utf8'))) {
      if (!hasBeforeCombinator(selector)) continue;
      console.error(`${relative(root, file)}: :has() before a combinator: ${selector}`);
      bad++;
    }
  }
  process.exit(bad ? 1 : 0);
}
