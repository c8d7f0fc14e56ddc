// Diagrams: Mermaid blocks drawn one at a time, the library loaded with the
// first document that has one.
import { $ } from './state.js';
import { setAside, LIVE } from './aside.js';
import { nextTask, afterNextPaint } from './tasks.js';
import { need } from './libs.js';
import { renderOnScreen, whenOvertaken } from './render-context.js';
import { t } from './i18n.js';
import { docContains } from './doc-blocks.js';

// The first diagram of a page's life pays for the library's own set-up (about
// 0.4 s in the webview). Paid while the backend renders, it costs the reader
// nothing. Diagrams wait for it: Mermaid keeps its parse state in globals, so
// two renders must not overlap.
let warming = null;

export function warmUpDiagrams() {
  if (warming) return;
  warming = need('mermaid').then((there) => there && window.mermaid.render('tl-warm-up', 'graph TD\n  A-->B'))
    .then(() => {}, () => {});
}

// The library draws a diagram it cannot read as a picture with its own English
// words; they are the reader's language here.
const LIBRARY_SYNTAX_ERROR = 'Syntax error in text';

function runMermaid(node) {
  return window.mermaid.run({ nodes: [node] }).finally(() => {
    for (const text of node.querySelectorAll('.error-text')) {
      if (text.textContent === LIBRARY_SYNTAX_ERROR) text.textContent = t('diagramSyntax');
    }
  });
}

// The diagrams of the last render still being drawn; the next waits for them.
let drawing = Promise.resolve();

// A long document is shown before the diagrams past its first blocks are
// drawn: loading the library, setting it up and drawing them took over a
// second before a first screen that shows none of them. The library is
// warmed up during the render only when a diagram comes early in the text.
const FIRST_BLOCKS = 40;
const EARLY_CHARS = 64 << 10;

export function diagramComesEarly(src) {
  const at = src.search(/(`{3,}|~{3,})\s*mermaid/);
  return at >= 0 && at < EARLY_CHARS;
}

// Only a document of more blocks than this leaves any: a shorter one is
// re-rendered (a theme change) with every diagram drawn where the reader was.
const DRAWN_WHOLE_UP_TO = 600;

// The diagrams of a long root past its first blocks, left to drawLater. The
// first blocks' own are set apart rather than each diagram's place compared
// with theirs: the engine compares sibling places by walking the siblings,
// and a 60 MB document has a million.
export function diagramsPastFirstBlocks(root) {
  if (root.children.length <= DRAWN_WHOLE_UP_TO) return [];
  const early = new Set();
  for (let i = 0; i < FIRST_BLOCKS; i++) {
    const block = root.children[i];
    if (block.classList.contains('mermaid')) early.add(block);
    for (const node of block.querySelectorAll('.mermaid')) early.add(node);
  }
  return [...root.querySelectorAll('.mermaid')].filter((node) => !early.has(node));
}

// What each drawn diagram was drawn from: its source, and the theme it was
// drawn in (`look`, counting the theme changes of the page's life). `drawn`
// holds the diagrams of the newest render, and of one being built, to be
// drawn again in a new theme.
const drawnWith = new WeakMap();
const drawn = new Set();
let look = 0;

function stamp(node, source, at) {
  drawnWith.set(node, { source, look: at });
  drawn.add(node);
}

// The diagrams drawn in root, by their source, for a render of the same
// document in the same theme to take instead of drawing them again.
export function drawnBySource(root) {
  const bySource = new Map();
  for (const node of root.querySelectorAll('.mermaid')) {
    const source = drawnWith.get(node)?.source;
    if (source === undefined) continue;
    if (!bySource.has(source)) bySource.set(source, []);
    bySource.get(source).push(node);
  }
  return bySource;
}

// Copies a drawing of node's source from `bySource` into node, each drawing
// once; false when there is none. A copy: the drawing stays on screen until
// the new document replaces it.
function takeDrawn(node, bySource) {
  const source = node.textContent;
  const old = bySource.get(source)?.shift();
  if (!old) return false;
  for (const { name, value } of old.attributes) node.setAttribute(name, value);
  node.replaceChildren(...old.cloneNode(true).childNodes);
  stamp(node, source, drawnWith.get(old).look);
  return true;
}

// One diagram at a time, each drawn with the rest of root set aside: measuring
// its labels then lays out that one block instead of the whole document, and
// the thread is handed back between diagrams. A render overtaken while it
// waits for its turn, or between two diagrams, draws nothing more (`render`,
// its context: render-context.js).
// The diagram library loads with the first diagram. Nodes in `later` are left;
// those `taken` (from drawnBySource) already holds are taken from it.
export function renderMermaid(root = $('#doc'), render = null, later = [], taken = null) {
  const live = () => !render || render.current();
  const left = new Set(later);
  const nodes = [...root.querySelectorAll('.mermaid')]
    .filter((node) => !left.has(node) && !(taken && takeDrawn(node, taken)));
  if (!nodes.length) return Promise.resolve();
  const run = drawing.then(() => need('mermaid')).then((there) => there && warming).then(async () => {
    if (!live() || !window.mermaid) return;
    const aside = setAside(nodes, root);
    for (const node of nodes) {
      if (!live() || !aside.show(node)) return;
      const source = node.textContent;
      const at = look;
      try {
        await runMermaid(node);
        stamp(node, source, at);
      } catch (e) {
        console.warn('[mermaid]', e);
      }
      await nextTask();
    }
    aside.restore();
  });
  drawing = run.catch(() => {});
  return run;
}

// Draws one diagram of the document on screen: in a copy out of sight, then
// put in place of its source with the view held (`holdView`). `source`: the
// diagram is drawn already, and is drawn again from it.
async function drawInPlace(node, job, source = null) {
  const place = document.createElement('div');
  place.className = 'doc-next';
  place.setAttribute('aria-hidden', 'true');
  place.style.width = `${job.doc.clientWidth}px`;
  let copy = node.cloneNode(true);
  if (source !== null) {
    copy = document.createElement('div');
    copy.className = 'mermaid';
    copy.textContent = source;
  }
  const drawnFrom = copy.textContent;
  const at = look;
  copy.classList.add(LIVE);
  place.append(copy);
  job.doc.after(place);
  try {
    await runMermaid(copy);
  } catch (e) {
    console.warn('[mermaid]', e);
  }
  copy.classList.remove(LIVE);
  // The drawing moves in before its place goes: its style sheet leaves the
  // page and comes back in one restyle of the whole document, not two
  // (each took a third of a second in a 2 MB document).
  if (job.live() && docContains(node, job.doc)) {
    job.holdView(() => {
      for (const { name, value } of copy.attributes) node.setAttribute(name, value);
      node.replaceChildren(...copy.childNodes);
    });
    stamp(node, drawnFrom, at);
  }
  place.remove();
}

// The theme changed: diagrams drawn from now on are drawn in the new one.
export function newDiagramTheme() {
  look += 1;
}

// Draws again, one at a time and in place with the view held, every diagram
// of doc drawn in an earlier theme: only diagrams depend on the theme, the
// rest of the document follows the style sheet. `newest`: doc is the newest
// render's, so no diagram outside it is wanted any more.
export function redrawStale(doc, holdView, { newest = false } = {}) {
  if (newest) for (const node of drawn) if (!docContains(node, doc)) drawn.delete(node);
  const stale = [...drawn].filter((node) => drawnWith.get(node).look !== look && docContains(node, doc));
  if (!stale.length) return Promise.resolve();
  const at = look;
  const job = { doc, holdView, live: () => look === at };
  // The page in its new colours is drawn first; each diagram then takes a
  // task of its own.
  const run = drawing.then(afterNextPaint).then(async () => {
    for (const node of stale) {
      if (!job.live() || !window.mermaid) return;
      if (!docContains(node, doc) || drawnWith.get(node).look === look) continue;
      await drawInPlace(node, job, drawnWith.get(node).source);
      await nextTask();
    }
  });
  drawing = run.catch(() => {});
  return run;
}

// Diagrams past the first blocks wait until they come within a few screens
// of the view: a reader of the top of a long document never pays for the
// library (half a second to parse, over 50 MB), and one who jumps far gets
// the diagrams there first. A print draws every one still waiting first.
const NEAR_VIEW = '200% 0px';
function drawQueued(job) {
  if (job.running) return job.running;
  // The library takes a few hundred ms to parse: asked for only once the
  // first screen, which holds none of these diagrams, has been drawn.
  job.running = drawing.then(afterNextPaint).then(() => need('mermaid')).then((there) => there && warming)
    .then(async () => {
      while (job.queue.length) {
        await nextTask();
        if (!job.live() || !window.mermaid) return;
        const node = job.queue.shift();
        if (docContains(node, job.doc)) await drawInPlace(node, job);
      }
    })
    .finally(() => {
      job.running = null;
      // Queued while the last one was being drawn, after the loop looked.
      if (job.queue.length && job.live()) drawQueued(job);
    });
  drawing = job.running.catch(() => {});
  return job.running;
}

function queueDrawing(job, nodes) {
  for (const node of nodes) {
    if (!job.left.delete(node)) continue;
    if (job.observer) job.observer.unobserve(node);
    job.queue.push(node);
  }
  if (!job.left.size && job.observer) job.observer.disconnect();
  // The observer's first report lists diagrams far from the view too: with
  // none to draw, the library is not even loaded.
  return job.queue.length ? drawQueued(job) : (job.running ?? Promise.resolve());
}

// Draws, as they come near the view, the diagrams render ctx left for later.
// Stops once a newer render has begun.
export function drawLater(nodes, ctx, holdView) {
  if (!nodes.length) return;
  const live = () => ctx.current();
  const job = { left: new Set(nodes), queue: [], doc: ctx.doc, live, holdView, observer: null, running: null };
  ctx.diagrams = job;
  if (typeof IntersectionObserver !== 'function') {
    queueDrawing(job, nodes);
    return;
  }
  job.observer = new IntersectionObserver((seen) => {
    queueDrawing(job, seen.filter((e) => e.isIntersecting).map((e) => e.target));
  }, { rootMargin: NEAR_VIEW });
  for (const node of nodes) job.observer.observe(node);
  whenOvertaken(ctx, () => job.observer.disconnect());
}

// Draws every diagram of the document on screen still waiting for the view;
// resolves once they are drawn.
export function drawAllWaiting() {
  const job = renderOnScreen()?.diagrams;
  if (!job || !job.live()) return Promise.resolve();
  return queueDrawing(job, [...job.left]).catch(() => {});
}
