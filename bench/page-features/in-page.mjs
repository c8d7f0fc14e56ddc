// Measurements that run inside the reader page, shared by the Chromium run
// (run.mjs) and the real program (real.mjs). Each is handed to the page as a
// serialised function, so it uses only its arguments and the page's globals.

// enhanceCode on fresh HTML of the open document, n times, against highlight.js
// alone on the same code texts and a plain read of those texts.
export async function enhanceInPage(n) {
  const [{ enhanceCode, finishHighlighting }, { toHtml }] = await Promise.all([import('./js/code.js'), import('./js/pipeline.js')]);
  const doc = document.querySelector('#doc');
  const html = await toHtml();
  const out = { enhance: [], rest: [], highlight: [], scan: [], info: null };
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
    out.scan.push(performance.now() - t0);
    t0 = performance.now();
    for (const [text, lang] of work) {
      if (lang && lang !== 'mermaid' && window.hljs.getLanguage(lang)) window.hljs.highlight(text, { language: lang, ignoreIllegals: true });
    }
    out.highlight.push(performance.now() - t0);
    t0 = performance.now();
    enhanceCode();
    out.enhance.push(performance.now() - t0);
    // The highlighting a long document leaves for after the render, done now.
    t0 = performance.now();
    finishHighlighting();
    out.rest.push(performance.now() - t0);
    out.info = { blocks: codes.length, chars, lines: doc.querySelectorAll('.ln').length };
  }
  return out;
}

// A whole render, then its background work (highlighting, showing the rest of
// a long document), so that what follows measures the settled document.
// Renders the open document again and waits for its highlighting; the blocks
// shown in the background may still be coming (see `allShown`).
export async function settledRender() {
  const [P, C] = await Promise.all(['pipeline', 'code'].map((m) => import(`./js/${m}.js`)));
  await P.render();
  await C.highlightingDone();
}

// Whether every block of the last render is shown; polled from outside, as on
// a long document that takes longer than a script may run.
export async function allShown() {
  const R = await import('./js/reveal.js');
  return R.allRevealed();
}

// runFind and clearFind for query, n times, against a plain lower-cased
// textContent scan of #doc that counts the same query.
export async function findInPage([query, n]) {
  const find = await import('./js/find.js');
  const doc = document.querySelector('#doc');
  const out = { search: [], clear: [], reference: [], counter: '', plainHits: 0 };
  for (let r = 0; r < n; r++) {
    let t0 = performance.now();
    const hay = doc.textContent.toLowerCase();
    let hits = 0;
    for (let at = hay.indexOf(query); at !== -1; at = hay.indexOf(query, at + query.length)) hits++;
    out.reference.push(performance.now() - t0);
    out.plainHits = hits;
    t0 = performance.now();
    find.runFind(query);
    // The hit is scrolled to; the layout that costs is part of the search.
    void document.body.offsetHeight;
    out.search.push(performance.now() - t0);
    out.counter = document.querySelector('#find-count').textContent;
    t0 = performance.now();
    find.clearFind();
    out.clear.push(performance.now() - t0);
  }
  return out;
}

// Prepares click timing: for every click the time from the event's dispatch to
// the clipboard write having resolved, for line numbers ("ours") and for a plain
// button that writes the clipboard directly ("bare", the reference).
export function installClickTiming() {
  document.documentElement.style.scrollBehavior = 'auto';
  const lat = (window.__lat = { ours: [], bare: [], notice: [], handler: [], refused: [] });
  const clip = navigator.clipboard;
  const write = clip.writeText.bind(clip);
  let clickAt = 0;
  let bareNext = false;
  window.addEventListener('click', () => { clickAt = performance.now(); }, true);
  // Bubbling ends here, after the dispatcher of #doc: the click's own work.
  window.addEventListener('click', (e) => {
    if (e.target.closest('#doc')) lat.handler.push(performance.now() - clickAt);
  });
  clip.writeText = (text) => write(text).then(() => {
    (bareNext ? lat.bare : lat.ours).push(performance.now() - clickAt);
    bareNext = false;
  }, (e) => {
    lat.refused.push(String(e));
    throw e;
  });
  const toastSeen = new MutationObserver(() => { lat.notice.push(performance.now() - clickAt); });
  const watchToast = () => {
    const toast = document.getElementById('toast');
    if (toast) toastSeen.observe(toast, { childList: true, characterData: true, subtree: true });
    else setTimeout(watchToast, 20);
  };
  watchToast();
  const bare = document.createElement('button');
  bare.id = 'bench-bare';
  bare.textContent = 'bare';
  bare.style.cssText = 'position:fixed;left:4px;bottom:4px;z-index:99';
  bare.addEventListener('click', () => { bareNext = true; navigator.clipboard.writeText('bare line'); });
  document.body.appendChild(bare);
  // The biggest block, so a line copy reads as much text as it ever does.
  const blocks = [...document.querySelectorAll('.codeblock')];
  const big = blocks.reduce((a, b) => (b.querySelectorAll('.ln').length > a.querySelectorAll('.ln').length ? b : a));
  big.id = 'bench-block';
  return big.querySelectorAll('.ln').length;
}

// Viewport centre of the element after scrolling it into view.
export function pointOf(selector) {
  const el = document.querySelector(selector);
  const r0 = el.getBoundingClientRect();
  if (r0.top < 80 || r0.bottom > innerHeight - 40) el.scrollIntoView({ block: 'center' });
  const r = el.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}

export const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
export const fmt = (ms) => `${ms.toFixed(1)} ms`;
export const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}×` : 'n/a');
