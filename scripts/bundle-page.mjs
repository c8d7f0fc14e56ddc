// Bundles the page's modules into one script for the program to embed, and
// writes the page that loads it:
//
//   node scripts/bundle-page.mjs SRC OUT
//
// writes OUT/js/main.js (every module under SRC/js, in one file) and
// OUT/index.html (SRC/index.html without its per-module preloads). Loaded one
// by one, the thirty-odd modules cost the web process a request, a parse and
// a link each before the first line ran; the bundle costs one. The page in
// SRC stays runnable as it is (tests, TALLOWEN_PAGE_DIR).
import { readFileSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';

const [src, out] = process.argv.slice(2);
if (!src || !out) {
  console.error('usage: bundle-page.mjs SRC OUT');
  process.exit(2);
}

// Written beside the target and renamed over it, so that an interrupted run
// never leaves a half file for the build to embed.
function writeWhole(path, text) {
  writeFileSync(`${path}.tmp`, text);
  renameSync(`${path}.tmp`, path);
}

const PRELOADS = /^<!-- Every page module[^\n]*-->\n|^<link rel="modulepreload"[^\n]*\n/gm;

function pageWithoutPreloads(html) {
  return html.replace(PRELOADS, '');
}

async function main() {
  mkdirSync(join(out, 'js'), { recursive: true });
  const result = await build({
    entryPoints: [join(src, 'js', 'main.js')],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    write: false,
    legalComments: 'none',
    minifyWhitespace: true,
    minifySyntax: true,
    logLevel: 'warning',
  });
  writeWhole(join(out, 'js', 'main.js'), result.outputFiles[0].text);
  writeWhole(join(out, 'index.html'), pageWithoutPreloads(readFileSync(join(src, 'index.html'), 'utf8')));
}

main().catch((e) => {
  console.error(`bundle-page: ${e.message}`);
  process.exit(1);
});
