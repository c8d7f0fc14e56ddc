// The diagrams of a long document past its first blocks wait until they come
// within a few screens of the view: a reader of the top of a long document
// never pays for the library (half a second to parse, over 50 MB), and one
// who jumps far gets the diagrams there first. A print draws every one still
// waiting first.
import { afterNextPaint, nextTask } from './tasks.js';
import { need } from './libs.js';
import { renderOnScreen, whenOvertaken } from './render-context.js';
import { inTurn, warmedUp } from './diagram-draw.js';
import { drawInPlace } from './diagram-redraw.js';
import { docContains } from './doc-blocks.js';

// Only a document of more blocks than this leaves any: a shorter one is
// re-rendered (a theme change) with every diagram drawn where the reader was.
const DRAWN_WHOLE_UP_TO = 600;
const FIRST_BLOCKS = 40;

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

const NEAR_VIEW = '200% 0px';

function drawQueued(job) {
  if (job.running) return job.running;
  // The library takes a few hundred ms to parse: asked for only once the
  // first screen, which holds none of these diagrams, has been drawn.
  job.running = inTurn(() => afterNextPaint().then(() => need('mermaid')).then((there) => there && warmedUp())
    .then(async () => {
      while (job.queue.length) {
        await nextTask();
        if (!job.live() || !window.mermaid) return;
        const node = job.queue.shift();
        if (docContains(node, job.doc)) await drawInPlace(node, job);
      }
    }))
    .finally(() => {
      job.running = null;
      // Queued while the last one was being drawn, after the loop looked.
      if (job.queue.length && job.live()) drawQueued(job);
    });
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
