// One diagram's drawing. The library draws through an element it measures in,
// with a style sheet of its own; in the document, each such sheet entering or
// leaving had the engine restyle every element of the page (a third of a
// second each in a 2 MB document, for every diagram drawn or redrawn). So each
// drawing, and the element it is measured in, lives in a shadow root of the
// diagram's box, where its sheet styles that drawing alone. The box's own
// children stay the diagram's source, which the shadow root hides.
import { t } from './i18n.js';
import { need } from './libs.js';

// The library draws one diagram at a time: it keeps its parse state in
// globals. Every drawing waits for the one before it (`inTurn`).
let drawing = Promise.resolve();

export function inTurn(work) {
  const run = drawing.then(work);
  drawing = run.catch(() => {});
  return run;
}

// The library finds its drawing again through the document, by the id it was
// given (`[id="…"]`, `#…`, `getElementById`, also from the body), which a
// shadow root hides. While drawings are under way (the warm-up may overlap
// another), a query naming one's id that the document answers with nothing is
// answered from that drawing's root; every other query stays the document's own.
const lent = new Map(); // drawing id → its shadow root

function fromLent(q, find) {
  if (typeof q !== 'string') return null;
  for (const [id, root] of lent) if (q.includes(id)) return find(root);
  return null;
}

function lendRoot(root, id) {
  if (!lent.size) {
    const body = document.body;
    document.querySelector = function querySelector(q) {
      return Document.prototype.querySelector.call(this, q) ?? fromLent(q, (r) => r.querySelector(q));
    };
    document.getElementById = function getElementById(name) {
      return Document.prototype.getElementById.call(this, name) ?? fromLent(name, (r) => r.getElementById(name));
    };
    body.querySelector = function querySelector(q) {
      return Element.prototype.querySelector.call(this, q) ?? fromLent(q, (r) => r.querySelector(q));
    };
  }
  lent.set(id, root);
  return () => {
    lent.delete(id);
    if (lent.size) return;
    delete document.querySelector;
    delete document.getElementById;
    delete document.body.querySelector;
  };
}

// The library draws a diagram it cannot read as a picture with its own English
// words; they are the reader's language here.
const LIBRARY_SYNTAX_ERROR = 'Syntax error in text';

// The source as the library's own runner hands it over: without the indent
// its lines share, trimmed, line breaks in labels written `<br/>`.
function libraryText(source) {
  const lines = source.split('\n');
  const common = lines.reduce((least, line) => (line.trim() ? Math.min(least, /^[ \t]*/.exec(line)[0].length) : least), Infinity);
  return (common === Infinity ? lines : lines.map((line) => line.slice(common))).join('\n').trim().replace(/<br\s*\/?>/gi, '<br/>');
}

let serial = 0;

// Draws `source` into box's shadow root, in place of what it held. A source
// the library cannot read leaves its error picture there, and rejects.
export async function drawDiagram(box, source) {
  const root = box.shadowRoot ?? box.attachShadow({ mode: 'open' });
  const frame = document.createElement('div');
  root.replaceChildren(frame);
  const id = `tl-diagram-${++serial}`;
  const giveBack = lendRoot(root, id);
  try {
    const { svg, bindFunctions } = await window.mermaid.render(id, libraryText(source), frame);
    frame.innerHTML = svg;
    bindFunctions?.(frame);
  } finally {
    giveBack();
    for (const text of root.querySelectorAll('.error-text')) {
      if (text.textContent === LIBRARY_SYNTAX_ERROR) text.textContent = t('diagramSyntax');
    }
    box.dataset.processed = 'true';
  }
}

// The drawing of a diagram's box, or null while it has none.
export function drawingOf(box) {
  return box.shadowRoot?.querySelector('svg') ?? null;
}

// Puts a copy of from's drawing into box (`move`: the drawing itself).
export function takeDrawing(box, from, { move = false } = {}) {
  const root = box.shadowRoot ?? box.attachShadow({ mode: 'open' });
  const parts = [...(from.shadowRoot?.childNodes ?? [])];
  root.replaceChildren(...(move ? parts : parts.map((part) => part.cloneNode(true))));
  box.dataset.processed = 'true';
}

// The first diagram of a page's life pays for the library's own set-up (about
// 0.4 s in the webview). Paid while the backend renders, it costs the reader
// nothing; drawn out of sight, in a box of its own.
let warming = null;

export function warmedUp() {
  return warming;
}

export function warmUp() {
  if (warming) return;
  warming = need('mermaid').then(async (there) => {
    if (!there) return;
    const box = document.createElement('div');
    box.className = 'doc-next';
    box.setAttribute('aria-hidden', 'true');
    document.body.append(box);
    try {
      await drawDiagram(box, 'graph TD\n  A-->B');
    } finally {
      box.remove();
    }
  }).catch(() => {});
}
