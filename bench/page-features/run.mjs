// Page feature benchmark in headless Chromium: enhanceCode, runFind (a query with
// 3000+ hits and a rare one), clearFind and the click-to-clipboard latency of a
// line copy, on the 1 MB and 10 MB documents. Every figure comes with a reference
// run in the same page and the ratio between them:
//   enhanceCode  vs highlight.js alone on the same code texts
//   runFind      vs a plain lower-cased textContent scan of #doc for the query
//   clearFind    vs the same textContent scan
//   line copy    vs a bare clipboard write from a click on a plain button
// Also the longest main-thread task seen in each phase.
//   node bench/page-features/run.mjs [units...]     (default: 1 10)
import { mkdirSync, readFileSync, existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer, launchBrowser, openReader, waitInPage } from '../../tests/page/harness.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const OUT = join(HERE, '..', '.out');
const RUNS = 5;
const CLICKS = 40;

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}×` : 'n/a');

function documentFor(units) {
  mkdirSync(OUT, { recursive: true });
  const file = join(OUT, `features-${units}.md`);
  if (!existsSync(file)) execFileSync(process.execPath, [join(HERE, 'make-doc.mjs'), file, String(units)], { stdio: 'inherit' });
  return readFileSync(file);
}

// Long tasks since the last call, as the longest one in ms.
const takeLongest = (page) => page.evaluate(() => { const m = window.__longest || 0; window.__longest = 0; return m; });

async function load(browser, server, bytes) {
  const reader = await openReader(browser, server, {
    beforeLoad: (page) => page.addInitScript(() => {
      window.__longest = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration);
      }).observe({ type: 'longtask', buffered: true });
    }),
  });
  const { page } = reader;
  await waitInPage(page, () => document.querySelector('#langs button'));
  await page.setInputFiles('#file', { name: 'bench.md', mimeType: 'text/markdown', buffer: bytes });
  await waitInPage(page, () => document.querySelector('#meta').textContent, undefined, 300000);
  return reader;
}

async function benchEnhance(page, runs) {
  return page.evaluate(async (n) => {
    const [{ enhanceCode }, { toHtml }] = await Promise.all([import('/src/js/code.js'), import('/src/js/pipeline.js')]);
    const doc = document.querySelector('#doc');
    const html = await toHtml();
    const enhance = [];
    const highlight = [];
    const scan = [];
    for (let r = 0; r < n; r++) {
      doc.innerHTML = html;
      const codes = [...doc.querySelectorAll('pre > code')];
      let t0 = performance.now();
      let chars = 0;
      const work = codes.map((c) => {
        const text = c.textContent;
        chars += text.length;
        const m = /language-([\w+#.-]*)/.exec(c.className);
        return [text, m ? m[1].toLowerCase() : ''];
      });
      scan.push(performance.now() - t0);
      t0 = performance.now();
      for (const [text, lang] of work) {
        if (lang && lang !== 'mermaid' && hljs.getLanguage(lang)) hljs.highlight(text, { language: lang, ignoreIllegals: true });
      }
      highlight.push(performance.now() - t0);
      t0 = performance.now();
      enhanceCode();
      enhance.push(performance.now() - t0);
      if (r === n - 1) window.__benchInfo = { blocks: codes.length, chars, lines: doc.querySelectorAll('.ln').length };
    }
    return { enhance, highlight, scan, info: window.__benchInfo };
  }, runs);
}

async function benchFind(page, query, runs) {
  return page.evaluate(async ([q, n]) => {
    const find = await import('/src/js/find.js');
    const doc = document.querySelector('#doc');
    const search = [];
    const clear = [];
    const reference = [];
    let counter = '';
    for (let r = 0; r < n; r++) {
      let t0 = performance.now();
      const hay = doc.textContent.toLowerCase();
      let hits = 0;
      for (let at = hay.indexOf(q); at !== -1; at = hay.indexOf(q, at + q.length)) hits++;
      reference.push(performance.now() - t0);
      t0 = performance.now();
      find.runFind(q);
      search.push(performance.now() - t0);
      counter = document.querySelector('#find-count').textContent;
      t0 = performance.now();
      find.clearFind();
      clear.push(performance.now() - t0);
      window.__plainHits = hits;
    }
    return { search, clear, reference, counter, plainHits: window.__plainHits };
  }, [query, runs]);
}

// Real mouse clicks on line numbers; latency from the click event's time stamp to
// the clipboard write having resolved, against a bare write from a plain button.
async function benchClick(page, clicks) {
  await page.evaluate(() => {
    document.documentElement.style.scrollBehavior = 'auto';
    window.__lat = { ours: [], bare: [], notice: [] };
    const clip = navigator.clipboard;
    const write = clip.writeText.bind(clip);
    let clickAt = 0;
    window.addEventListener('click', (e) => { clickAt = e.timeStamp; }, true);
    clip.writeText = (text) => write(text).then(() => {
      window.__lat[window.__bareNext ? 'bare' : 'ours'].push(performance.now() - clickAt);
      const toast = document.getElementById('toast');
      if (!window.__bareNext && toast) window.__lat.notice.push(window.__noticeAt - clickAt);
    });
    const toastObserver = new MutationObserver(() => { window.__noticeAt = performance.now(); });
    const watchToast = () => {
      const toast = document.getElementById('toast');
      if (toast) toastObserver.observe(toast, { childList: true, characterData: true, subtree: true, attributes: true });
      else setTimeout(watchToast, 50);
    };
    watchToast();
    const bare = document.createElement('button');
    bare.id = 'bench-bare';
    bare.textContent = 'bare';
    bare.style.cssText = 'position:fixed;left:4px;bottom:4px;z-index:99';
    bare.addEventListener('click', () => { window.__bareNext = true; navigator.clipboard.writeText('bare line').then(() => { window.__bareNext = false; }); });
    document.body.appendChild(bare);
  });
  // The biggest code block, so the line copy scans as much text as it ever does.
  const target = await page.evaluate(() => {
    const blocks = [...document.querySelectorAll('.codeblock')];
    const big = blocks.reduce((a, b) => (b.querySelectorAll('.ln').length > a.querySelectorAll('.ln').length ? b : a));
    big.id = 'bench-block';
    return big.querySelectorAll('.ln').length;
  });
  for (let i = 0; i < clicks; i++) {
    const line = (i * 7) % Math.min(target, 20);
    const button = page.locator(`#bench-block .ln[data-line="${line}"]`);
    await button.scrollIntoViewIfNeeded();
    const box = await button.boundingBox();
    const ours = await page.evaluate(() => window.__lat.ours.length);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, i % 5 === 4 ? { modifiers: ['Shift'] } : undefined);
    await waitInPage(page, (k) => window.__lat.ours.length > k, ours);
    const bare = await page.evaluate(() => window.__lat.bare.length);
    await page.click('#bench-bare');
    await waitInPage(page, (k) => window.__lat.bare.length > k, bare);
  }
  return page.evaluate(() => window.__lat);
}

async function benchOne(browser, server, units) {
  const bytes = documentFor(units);
  const mb = (bytes.length / 1e6).toFixed(1);
  const t0 = Date.now();
  const reader = await load(browser, server, bytes);
  const { page } = reader;
  const meta = await page.textContent('#meta');
  console.log(`\n== ${mb} MB document (${units} unit${units > 1 ? 's' : ''}); loaded in ${((Date.now() - t0) / 1000).toFixed(1)} s; header: ${meta}`);
  console.log(`   longest task while loading and rendering: ${fmt(await takeLongest(page))}`);

  const runs = units > 3 ? 3 : RUNS;
  const en = await benchEnhance(page, runs);
  console.log(`   enhanceCode: ${en.info.blocks} blocks, ${en.info.lines} lines, ${(en.info.chars / 1e6).toFixed(2)} M chars`);
  console.log(`     enhanceCode ${fmt(median(en.enhance))} | highlight.js alone ${fmt(median(en.highlight))} | ratio ${ratio(median(en.enhance), median(en.highlight))} | text scan ${fmt(median(en.scan))}`);
  console.log(`     longest task: ${fmt(await takeLongest(page))}`);

  // Back to a fully rendered document (maths, diagrams) before searching it.
  await page.evaluate(() => import('/src/js/pipeline.js').then((m) => m.render()));
  await takeLongest(page);
  for (const [label, query] of [['3000+ hits', 'e'], ['rare (5 hits/MB)', 'checksum_1'], ['absent', 'zebra crossing']]) {
    const f = await benchFind(page, query, runs);
    console.log(`   runFind "${query}" (${label}): ${f.counter}, plain scan counts ${f.plainHits}`);
    console.log(`     runFind ${fmt(median(f.search))} | clearFind ${fmt(median(f.clear))} | plain textContent scan ${fmt(median(f.reference))} | ratios ${ratio(median(f.search), median(f.reference))}, ${ratio(median(f.clear), median(f.reference))}`);
  }
  console.log(`     longest task: ${fmt(await takeLongest(page))}`);

  const lat = await benchClick(page, CLICKS);
  const worst = (xs) => Math.max(...xs);
  console.log(`   line copy, click to clipboard (${lat.ours.length} real clicks): median ${fmt(median(lat.ours))}, worst ${fmt(worst(lat.ours))}; notice shown after median ${fmt(median(lat.notice))}`);
  console.log(`     bare clipboard write from a click: median ${fmt(median(lat.bare))}, worst ${fmt(worst(lat.bare))} | ratio ${ratio(median(lat.ours), median(lat.bare))}`);
  await reader.close();
}

const units = process.argv.slice(2).map(Number).filter(Boolean);
const server = await startServer();
const browser = await launchBrowser();
try {
  for (const u of units.length ? units : [1, 10]) await benchOne(browser, server, u);
} finally {
  await browser.close();
  await server.close();
}
