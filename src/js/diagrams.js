// Diagrams: Mermaid blocks drawn one at a time, the library loaded with the
// first document that has one.
import { $ } from './state.js';
import { setAside } from './aside.js';
import { nextTask } from './tasks.js';
import { need } from './libs.js';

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

// The diagrams of the last render still being drawn; the next waits for them.
let drawing = Promise.resolve();

// One diagram at a time, each drawn with the rest of root set aside: measuring
// its labels then lays out that one block instead of the whole document, and
// the thread is handed back between diagrams. A render overtaken while it
// waits for its turn, or between two diagrams, draws nothing more (`live`).
// The diagram library loads with the first diagram.
export function renderMermaid(root = $('#doc'), live = () => true) {
  const nodes = [...root.querySelectorAll('.mermaid')];
  if (!nodes.length) return Promise.resolve();
  const run = drawing.then(() => need('mermaid')).then((there) => there && warming).then(async () => {
    if (!live() || !window.mermaid) return;
    const aside = setAside(nodes, root);
    for (const node of nodes) {
      if (!live() || !aside.show(node)) return;
      try {
        await window.mermaid.run({ nodes: [node] });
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
