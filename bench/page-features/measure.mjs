// The measuring sequence shared by the Chromium run and the real program, over
// two small adapters: run(fn, arg) runs a serialised function in the page and
// answers its value; click(point, shift) clicks at a viewport point for real.
import { mkdirSync, existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { enhanceInPage, findInPage, installClickTiming, pointOf, median, fmt, ratio } from './in-page.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const CLICKS = 40;
const QUERIES = [['3000+ hits', 'e'], ['rare', 'checksum_1'], ['absent', 'zebra crossing']];

// The benchmark document of `units` megabytes, made once under bench/.out/.
export function documentFor(units) {
  const out = join(HERE, '..', '.out');
  mkdirSync(out, { recursive: true });
  const file = join(out, `features-${units}.md`);
  if (!existsSync(file)) execFileSync(process.execPath, [join(HERE, 'make-doc.mjs'), file, String(units)], { stdio: 'inherit' });
  return file;
}

async function waitCount(run, key, above) {
  const deadline = Date.now() + 10000;
  while ((await run((k) => window.__lat[k].length, key)) <= above) {
    if (Date.now() > deadline) {
      const refused = await run(() => window.__lat.refused);
      throw new Error(`no clipboard write for ${key}; refused: ${JSON.stringify(refused)}`);
    }
    await new Promise((ok) => setTimeout(ok, 5));
  }
}

export async function measure({ run, click, runs, longest = async () => null, rerender }) {
  const rows = {};
  const en = await run(enhanceInPage, runs);
  rows.enhance = { ms: median(en.enhance), ref: median(en.highlight), ...en.info };
  console.log(`   enhanceCode: ${en.info.blocks} blocks, ${en.info.lines} lines, ${(en.info.chars / 1e6).toFixed(2)} M chars of code`);
  console.log(`     enhanceCode ${fmt(median(en.enhance))}, then the highlighting it leaves for later ${fmt(median(en.rest))} | highlight.js alone ${fmt(median(en.highlight))} | ratio ${ratio(median(en.enhance), median(en.highlight))} | reading the texts ${fmt(median(en.scan))}`);
  const l1 = await longest();
  if (l1 !== null) console.log(`     longest task: ${fmt(l1)}`);

  // Back to the fully rendered document (maths, diagrams) before searching it.
  await rerender();
  await longest();
  for (const [label, query] of QUERIES) {
    const f = await run(findInPage, [query, runs]);
    rows[label] = { find: median(f.search), clear: median(f.clear), ref: median(f.reference) };
    console.log(`   runFind "${query}" (${label}): counter ${f.counter}; the plain scan counts ${f.plainHits}`);
    console.log(`     runFind ${fmt(median(f.search))} | clearFind ${fmt(median(f.clear))} | plain textContent scan ${fmt(median(f.reference))} | ratios ${ratio(median(f.search), median(f.reference))} and ${ratio(median(f.clear), median(f.reference))}`);
  }
  const l2 = await longest();
  if (l2 !== null) console.log(`     longest task: ${fmt(l2)}`);

  const lines = await run(installClickTiming);
  for (let i = 0; i < CLICKS; i++) {
    const line = (i * 7) % Math.min(lines, 20);
    const at = await run(pointOf, `#bench-block .ln[data-line="${line}"]`);
    const ours = await run(() => window.__lat.ours.length);
    await click(at, i % 5 === 4);
    await waitCount(run, 'ours', ours);
    const bare = await run(() => window.__lat.bare.length);
    await click(await run(pointOf, '#bench-bare'), false);
    await waitCount(run, 'bare', bare);
  }
  const lat = await run(() => window.__lat);
  const worst = (xs) => Math.max(...xs);
  rows.copy = { ms: median(lat.ours), ref: median(lat.bare) };
  console.log(`   line copy, click to clipboard (${lat.ours.length} real clicks): median ${fmt(median(lat.ours))}, worst ${fmt(worst(lat.ours))}; notice written after median ${fmt(median(lat.notice))}; the click handler itself median ${fmt(median(lat.handler))}, worst ${fmt(worst(lat.handler))}`);
  console.log(`     bare clipboard write from a click: median ${fmt(median(lat.bare))}, worst ${fmt(worst(lat.bare))} | ratio ${ratio(median(lat.ours), median(lat.bare))}`);
  return rows;
}
