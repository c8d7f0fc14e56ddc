// What each drawn diagram was drawn from, and drawing one again in place: in
// a new theme, or once a diagram left for later comes near the view.
import { afterNextPaint, nextTask } from './tasks.js';
import { LIVE } from './aside.js';
import { inTurn, drawDiagram, takeDrawing } from './diagram-draw.js';
import { docContains } from './doc-blocks.js';

// What each drawn diagram was drawn from: its source, and the theme it was
// drawn in (`look`, counting the theme changes of the page's life). `drawn`
// holds the diagrams of the newest render, and of one being built, to be
// drawn again in a new theme.
const drawnWith = new WeakMap();
const drawn = new Set();
let look = 0;

export const currentLook = () => look;

export function stamp(node, source, at) {
  drawnWith.set(node, { source, look: at });
  drawn.add(node);
}

// The theme a drawn diagram was drawn in.
export const lookOf = (node) => drawnWith.get(node).look;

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

// Draws one diagram of the document on screen from `source`: in a box out of
// sight, then moved into place with the view held (`job.holdView`).
export async function drawInPlace(node, job, source = node.textContent) {
  const place = document.createElement('div');
  place.className = 'doc-next';
  place.setAttribute('aria-hidden', 'true');
  place.style.width = `${job.doc.clientWidth}px`;
  const copy = document.createElement('div');
  copy.className = `mermaid ${LIVE}`;
  place.append(copy);
  job.doc.after(place);
  const at = look;
  try {
    await drawDiagram(copy, source);
  } catch (e) {
    console.warn('[mermaid]', e);
  }
  if (job.live() && docContains(node, job.doc)) {
    job.holdView(() => takeDrawing(node, copy, { move: true }));
    stamp(node, source, at);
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
  return inTurn(() => afterNextPaint().then(async () => {
    for (const node of stale) {
      if (!job.live() || !window.mermaid) return;
      if (!docContains(node, doc) || drawnWith.get(node).look === look) continue;
      await drawInPlace(node, job, drawnWith.get(node).source);
      await nextTask();
    }
  }));
}
