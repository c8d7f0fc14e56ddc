// Turning the open document's Markdown into the enhanced page: render (backend
// or built-in), then code, maths, diagrams, images and contents, built out of
// sight and shown in one step. Opening a document lives in opening.js.
import { state, $ } from './state.js';
import { hasHost, renderMd } from './host.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { enhanceCode, startHighlighting } from './code.js';
import { buildToc, updateActive } from './toc.js';
import { inlineImages } from './images.js';
import { clearFind } from './find.js';
import { beginBuild, finishBuild, guessHeights, revealTo, readingPlace, holdViewWhile } from './reveal.js';
import { paintAlerts } from './alerts.js';
import { markInspectable } from './viewer.js';
import { alertBlocks } from './md-alerts.js';
import { mathsInline } from './md-maths.js';
import { mathsBlocks } from './md-maths-block.js';
import { markDirections } from './directions.js';
import { renderWithFrontMatter } from './front-matter.js';
import { renderMath, warmUpMaths } from './maths.js';
import {
  renderMermaid, warmUpDiagrams, diagramComesEarly, diagramsPastFirstBlocks, drawLater, drawnBySource, newDiagramTheme, redrawStale,
} from './diagrams.js';
import { nextTask, afterNextPaint } from './tasks.js';
import { startRender } from './render-context.js';
import { setHtmlInParts } from './html-parts.js';
import { mark } from './timeline.js';
import { updateMeta, countTextInParts } from './meta-line.js';
import { need, librariesFor, needLanguages, codeLanguages } from './libs.js';

// The built-in renderer: browser mode, and the fallback when the backend cannot render.
let md = null;

async function renderBuiltIn(src) {
  if (!md) {
    if (!(await need('markdownit'))) throw new Error('markdown-it is missing');
    md = mathsBlocks(mathsInline(alertBlocks(window.markdownit({ html: false, linkify: true, breaks: false, typographer: false }))));
  }
  return renderWithFrontMatter(md, src);
}

// Lands at once: the page scrolls smoothly by default, which would animate a
// load. What stands at y is shown, and `px` below it (revealTo's default).
export function jumpTo(y, px = undefined) {
  const root = document.documentElement;
  const before = root.style.scrollBehavior;
  root.style.scrollBehavior = 'auto';
  revealTo(y, undefined, px);
  window.scrollTo(0, y);
  root.style.scrollBehavior = before;
}

export async function toHtml(src = state.src) {
  if (!hasHost) return renderBuiltIn(src);
  try {
    return await renderMd(src);
  } catch (e) {
    console.warn('[render_md]', e);
    toast(t('renderFallback'));
    return renderBuiltIn(src);
  }
}

// Characters of HTML past which a render's long steps take a task each: a 2 MB
// README (3 MB of HTML) was built and put on screen in one task of 225 ms.
const LONG_HTML = 512 * 1024;
// Yet a long render hands the thread back between two steps only once it has
// worked this long since it last did: each hand-back may let a frame in, and
// right after a launch, the window just shown, eight of them settled a 2 MB
// README's whole render 0.6 s later than one task did.
const HAND_BACK_AFTER_MS = 50;

// Per-step times of the last render, for the benchmarks.
export const renderSteps = {};

// A document is built out of sight, in an element of its own, while #doc keeps
// showing the previous one; no other render touches it. It joins the page
// (hidden, as wide as #doc) only when its diagrams need laying out.
function buildingPlace() {
  const next = document.createElement('div');
  next.className = 'doc-next building';
  next.setAttribute('aria-hidden', 'true');
  return next;
}

function putInPage(next, doc, later) {
  if (next.isConnected || next.querySelectorAll('.mermaid').length <= later.length) return;
  next.style.width = `${doc.clientWidth}px`;
  doc.after(next);
}

function resetFind() {
  clearFind();
  $('#find-count').textContent = '0/0';
  $('#findbar').hidden = true;
}

// Puts the built document in #doc in one step, so that no frame shows neither
// the old nor the new one. A re-render lands where the reader is by then, an
// open at the top; the contents column keeps where it was scrolled to.
function showBuilt(ctx) {
  const { next, doc, fromTop } = ctx;
  const place = fromTop ? null : readingPlace();
  const toc = $('#toc');
  const tocScroll = fromTop || !toc ? 0 : toc.scrollTop;
  resetFind();
  beginBuild(ctx, doc);
  finishBuild(ctx, place, doc, next);
  // The first screen alone, as finishBuild showed it.
  if (fromTop) jumpTo(0, window.innerHeight);
  buildToc();
  if (toc) toc.scrollTop = tocScroll;
}

// The libraries this document needs start loading, and warming up, while it
// is being rendered.
function loadLibraries(src) {
  const wanted = librariesFor(src);
  // Code first: ordered library files run in the order they were asked for,
  // and the code is prepared before the maths.
  const code = wanted.includes('hljs') ? needLanguages(codeLanguages(src)) : null;
  if (wanted.includes('katex')) warmUpMaths();
  if (wanted.includes('mermaid') && diagramComesEarly(src)) warmUpDiagrams();
  return { code };
}

const isWait = (value) => value != null && typeof value.then === 'function';
const handBackIfLong = (ctx) => {
  if (!ctx.long || performance.now() - ctx.handedBack < HAND_BACK_AFTER_MS) return null;
  return nextTask().then(() => { ctx.handedBack = performance.now(); });
};

// The steps of a render, in order: a name its time is recorded under (a step
// without one adds its time to the next named step) and its work on the
// render's context. A step that waits hands the thread back, and a render
// overtaken meanwhile stops there. Each long step of a long document is a
// task of its own (those from the code to the images each look through every
// element: 800,000 in a megabyte of table rows, 3.1 million in four, where the
// code and the marks took 270 ms together and the formulas, diagrams and images
// 320 ms); a short one goes straight through.
const STEPS = [
  ['toHtml', async (ctx) => {
    ctx.html = await ctx.html;
    ctx.long = ctx.html.length > LONG_HTML;
    if (ctx.long) await nextTask();
    ctx.handedBack = performance.now();
  }],
  ['setHtml', (ctx) => setHtmlInParts(ctx.next, ctx.html, ctx)],
  ['', handBackIfLong],
  ['', (ctx) => ctx.libraries.code],
  ['enhanceCode', (ctx) => enhanceCode(ctx.next, { opening: ctx.fromTop, render: ctx })],
  ['', handBackIfLong],
  ['markBlocks', (ctx) => {
    paintAlerts(ctx.next);
    markDirections(ctx.next, ctx.src);
    markInspectable(ctx.next);
  }],
  ['', handBackIfLong],
  ['renderMath', (ctx) => renderMath(ctx.next, ctx)],
  ['', handBackIfLong],
  ['renderMermaid', (ctx) => {
    ctx.later = diagramsPastFirstBlocks(ctx.next);
    putInPage(ctx.next, ctx.doc, ctx.later);
    return renderMermaid(ctx.next, ctx, ctx.later, ctx.drawn);
  }],
  ['', handBackIfLong],
  ['inlineImages', (ctx) => inlineImages(ctx.next)],
  ['', handBackIfLong],
  ['guessHeights', (ctx) => guessHeights(ctx, ctx.next, ctx.doc)],
  ['', handBackIfLong],
  ['buildToc', showBuilt],
];

// A theme change: the document on screen stays, as its look follows the
// style sheet; only its diagrams, drawn in the theme's colours, are drawn
// again, one at a time. Rendering it again from its text held a 2 MB
// document's window for a second. Resolves once they are drawn.
export function restyleForTheme() {
  newDiagramTheme();
  return redrawStale($('#doc'), holdViewWhile);
}

// Renders the open document again (a refresh) or for the first time
// (`fromTop`, an open). An empty document renders as an empty #doc; the empty
// page, with no document at all, renders nothing. `head`, a first part of the
// document (doc-head.js), renders in its place, ahead of the whole, and leaves
// the meta line to the whole. `afterHead`: the head is on screen, and its
// diagrams, drawn in the same theme, are taken rather than drawn again.
// Resolves with the render's context (render-context.js) once it is shown, or
// with null when a newer render overtook it.
export async function render({ fromTop = false, head = null, afterHead = false } = {}) {
  if (!state.src && !state.name) return null;
  const src = head ?? state.src;
  const start = performance.now();
  let lapAt = start;
  const lap = (step) => { const now = performance.now(); renderSteps[step] = Math.round(now - lapAt); lapAt = now; mark(step); };
  const ctx = startRender({
    src,
    html: src ? toHtml(src) : '',
    libraries: loadLibraries(src),
    doc: $('#doc'),
    next: buildingPlace(),
    fromTop,
    long: false,
    handedBack: 0, // when a long render last handed the thread back
    later: [],
    drawn: afterHead ? drawnBySource($('#doc')) : null,
  });
  try {
    for (const [name, step] of STEPS) {
      const work = step(ctx);
      if (isWait(work)) {
        await work;
        if (!ctx.current()) return null;
      }
      if (name) lap(name);
    }
  } finally {
    ctx.next.remove();
  }
  updateActive();
  // An open highlighted only its first screen; the rest waits for that
  // screen to be drawn. A re-render goes on at once with the blocks at the
  // reader's place.
  if (fromTop) afterNextPaint().then(() => { if (ctx.current()) startHighlighting(ctx); });
  else startHighlighting(ctx);
  drawLater(ctx.later, ctx, holdViewWhile);
  // The theme may have changed while this document was being built.
  redrawStale(ctx.doc, holdViewWhile, { newest: true });
  lap('firstScreen');
  if (head !== null) return ctx;
  // The words of a long document are counted in a task of their own.
  if (ctx.long) await countTextInParts(state.src, () => ctx.current());
  if (!ctx.current()) return null;
  if (state.src) updateMeta(performance.now() - start);
  else $('#meta').textContent = '';
  return ctx;
}
