// The document on screen as a whole, for what reads it all (find, copy, the
// contents, anchors, the heading keys): a long document keeps the blocks
// it does not show out of #doc (block-store.js), so a query of #doc alone
// would miss them. These read both.
import { $ } from './state.js';
import { renderOnScreen } from './render-context.js';
import { holds } from './block-store.js';
import { t, onLangChange } from './i18n.js';

// The runs of the document in `doc`, when it keeps blocks out of it.
export function storeOf(doc = $('#doc')) {
  const runs = renderOnScreen()?.runs;
  return runs && runs.root === doc && runs.shelf ? runs : null;
}

// The top-level blocks of the document, in order (without the gaps).
export function docBlocks(doc = $('#doc')) {
  const runs = renderOnScreen()?.runs;
  if (runs && runs.root === doc) return runs.queue;
  return doc ? Array.from(doc.children) : [];
}

// The elements of the document matching selector, in document order.
export function docQueryAll(selector, doc = $('#doc')) {
  if (!doc) return [];
  const inDoc = Array.from(doc.querySelectorAll(selector));
  const runs = storeOf(doc);
  if (!runs) return inDoc;
  const stored = Array.from(runs.shelf.querySelectorAll(selector));
  if (!stored.length) return inDoc;
  const all = inDoc.concat(stored).map((el) => ({ el, at: runs.indexOf(el) ?? -1 }));
  // Stable: the elements of one block keep their order.
  all.sort((a, b) => a.at - b.at);
  return all.map((item) => item.el);
}

// The element of the document with this id, or null.
export function docElementById(id, doc = $('#doc')) {
  if (!doc || !id) return null;
  const own = document.getElementById(id);
  if (own && own !== doc && doc.contains(own)) return own;
  const runs = storeOf(doc);
  return runs ? runs.shelf.querySelector(`[id="${CSS.escape(id)}"]`) : null;
}

// Whether node is part of the document in doc, shown or not.
export function docContains(node, doc = $('#doc')) {
  if (!doc || !node) return false;
  const runs = storeOf(doc);
  return runs ? holds(runs, node) : doc.contains(node);
}

// The page's own labels in blocks kept out of #doc (a code block's copy
// button, a formula's notice) follow a change of language as those in it do.
onLangChange(() => {
  const runs = storeOf();
  if (!runs) return;
  for (const el of runs.shelf.querySelectorAll('[data-k]')) el.textContent = t(el.dataset.k);
  for (const button of runs.shelf.querySelectorAll('button.copy')) if (!button.hasAttribute('data-busy')) button.textContent = t('copy');
});
