// A long document is shown a part at a time (reveal.js): the blocks far from
// the reading place are out of the page, and their headings with them, for a
// screen reader too. While that is so, a note at the start of the content,
// for assistive technology only, says it and how to move between headings.
import { $ } from './state.js';

const PARTIAL = 'partial'; // reveal.js marks #doc with it while it shows only some blocks

export function initDocParts() {
  const doc = $('#doc');
  const note = $('#doc-parts');
  if (!doc || !note) return;
  const paint = () => { note.hidden = !doc.classList.contains(PARTIAL); };
  new MutationObserver(paint).observe(doc, { attributes: true, attributeFilter: ['class'] });
  paint();
}
