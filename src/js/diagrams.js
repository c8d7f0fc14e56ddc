// Diagrams: the render's step that draws its Mermaid blocks, one at a time,
// the library loaded with the first document that has one. Drawing one:
// diagram-draw.js; drawing one again in place (a new theme): diagram-redraw.js;
// those of a long document left until they come near the view: diagram-wait.js.
import { $ } from './state.js';
import { setAside } from './aside.js';
import { nextTask } from './tasks.js';
import { need } from './libs.js';
import { inTurn, drawDiagram, takeDrawing, warmedUp } from './diagram-draw.js';
import { stamp, currentLook, lookOf } from './diagram-redraw.js';

export { warmUp as warmUpDiagrams } from './diagram-draw.js';
export { drawnBySource, newDiagramTheme, redrawStale } from './diagram-redraw.js';
export { diagramsPastFirstBlocks, drawLater, drawAllWaiting } from './diagram-wait.js';

// The library is warmed up during the render only when a diagram comes early
// in the text: a long document is shown before the diagrams past its first
// blocks are drawn (diagram-wait.js).
const EARLY_CHARS = 64 << 10;

export function diagramComesEarly(src) {
  const at = src.search(/(`{3,}|~{3,})\s*mermaid/);
  return at >= 0 && at < EARLY_CHARS;
}

// Copies a drawing of node's source from `bySource` (drawnBySource) into
// node, each drawing once; false when there is none. A copy: the drawing stays
// on screen until the new document replaces it.
function takeDrawn(node, bySource) {
  const source = node.textContent;
  const old = bySource.get(source)?.shift();
  if (!old) return false;
  takeDrawing(node, old);
  stamp(node, source, lookOf(old));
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
  return inTurn(() => need('mermaid').then((there) => there && warmedUp()).then(async () => {
    if (!live() || !window.mermaid) return;
    const aside = setAside(nodes, root);
    for (const node of nodes) {
      if (!live() || !aside.show(node)) return;
      const source = node.textContent;
      const at = currentLook();
      try {
        await drawDiagram(node, source);
        stamp(node, source, at);
      } catch (e) {
        console.warn('[mermaid]', e);
      }
      await nextTask();
    }
    aside.restore();
  }));
}
