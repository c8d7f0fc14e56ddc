// Times markdown-it (the page's built-in renderer, configured as the page
// uses it) on one file. Prints {"bytes": N, "seconds": best-of-runs}.
import { readFileSync } from 'node:fs';
import MarkdownIt from 'markdown-it';

const [file, runsArg] = process.argv.slice(2);
const text = readFileSync(file, 'utf8');
const md = new MarkdownIt({ html: false, linkify: true, typographer: false });
md.render(text); // warm up the JIT
let best = Infinity;
for (let i = 0; i < Number(runsArg || 3); i++) {
  const start = process.hrtime.bigint();
  md.render(text);
  best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
console.log(JSON.stringify({ bytes: Buffer.byteLength(text), seconds: best }));
