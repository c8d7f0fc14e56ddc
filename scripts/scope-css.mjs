// Writes a copy of a plain style sheet (rules and comments, no at-rules) whose
// every selector applies only under `scope`, for the highlighting themes: the
// page keeps both themes' sheets enabled, each scoped to its theme, so that a
// theme change flips one attribute. Enabling or disabling a sheet made the
// engine restyle the whole document (half a second for a 2 MB one).
//   node scripts/scope-css.mjs IN.css OUT.css 'html[data-theme="dark"]'
import { readFileSync, writeFileSync } from 'node:fs';

export function scopeCss(css, scope) {
  let out = '';
  let i = 0;
  while (i < css.length) {
    if (css.startsWith('/*', i)) {
      const end = css.indexOf('*/', i + 2);
      if (end < 0) throw new Error('unclosed comment');
      out += css.slice(i, end + 2);
      i = end + 2;
      continue;
    }
    const open = css.indexOf('{', i);
    if (open < 0) {
      if (css.slice(i).trim()) throw new Error(`text after the last rule: ${css.slice(i, i + 40)}`);
      break;
    }
    const close = css.indexOf('}', open);
    const selectors = css.slice(i, open).trim();
    if (close < 0 || selectors.startsWith('@') || css.slice(open + 1, close).includes('{')) {
      throw new Error(`not a plain rule: ${css.slice(i, i + 40)}`);
    }
    out += `${selectors.split(',').map((s) => `${scope} ${s.trim()}`).join(',')}${css.slice(open, close + 1)}`;
    i = close + 1;
  }
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [input, output, scope] = process.argv.slice(2);
  if (!input || !output || !scope) {
    console.error('usage: scope-css.mjs IN.css OUT.css SCOPE');
    process.exit(2);
  }
  writeFileSync(output, scopeCss(readFileSync(input, 'utf8'), scope));
}
