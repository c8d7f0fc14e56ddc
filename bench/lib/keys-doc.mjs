// What the benchmarks that drive the real program with keys share: the
// document (make-doc.mjs, seeded) ending with a word that occurs once, the
// keys pressed through xdotool, and the clipboard read back with xclip.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

export const NEEDLE = 'zebrafinchquill';

// make-doc.mjs writes a little more than asked (65536 KB gives 67,139,375
// bytes, over the 64 MiB the program opens): 65500 KB is a largest document.
export function documentOf(kilobytes, name = 'bench-keys') {
  const out = `/tmp/${name}-${kilobytes}.md`;
  execFileSync('node', [new URL('../open/make-doc.mjs', import.meta.url).pathname, out, String(kilobytes)]);
  return `${readFileSync(out, 'utf8')}\n\nThe last words: ${NEEDLE} at the very end.\n`;
}

export const key = (d, ...keys) => d.x('xdotool', ['key', '--clearmodifiers', ...keys]);
// The clipboard's end: a whole copy ends with the needle, and a copy of
// megabytes would overflow a child's output buffer.
export const clipboardEnd = async (d) => (await d.x('sh', ['-c', 'xclip -o -selection clipboard | tail -c 200'], { allowFail: true })).stdout;
