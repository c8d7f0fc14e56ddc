// Where the blocks of a long document (one that folds) stand while they are
// not shown: out of #doc altogether, in a shelf element of their own that is
// never part of the page. Blocks in #doc cost the engine on every restyle and
// every forced layout even undisplayed (a 64 MiB document has 350,000 of them:
// a third of a second per layout, and a theme change that grew with the
// document), so #doc holds the blocks shown and one gap for each run of the
// others, and the engine styles and lays out what the reader has near the
// view alone.
//
// The shelf keeps the blocks as they are (their code, formulas, find marks and
// ids), in no particular order: the block runs (block-runs.js) know each
// block's place. Whatever reads the whole document asks doc-blocks.js, which
// reads the shelf too.


// The node in #doc right after position `at` of runs (an index or the end),
// once the blocks shown in [.., at) are in place: the block at `at` when shown,
// else the gap of the run starting there, or null at the end.
function nodeAt(runs, at) {
  if (at >= runs.length) return null;
  return runs.shown[at] ? runs.queue[at] : (runs.gaps.get(at) ?? null);
}

// Puts the shown blocks of [from, to) into #doc where they belong; `last` is
// where what follows them in #doc starts (the end of the run they were taken
// from). The gaps of [from, to) have been taken out.
export function attachShown(runs, from, to, last) {
  if (!runs.shelf) return;
  const { root, queue, shown } = runs;
  let ref = nodeAt(runs, last);
  for (let i = to - 1; i >= from; i--) {
    if (!shown[i]) continue;
    const block = queue[i];
    if (block.parentNode !== root) root.insertBefore(block, ref);
    ref = block;
  }
}

// Puts block i, no longer shown, on the shelf (while a print lays every block
// out, after it).
export function detach(runs, i) {
  if (runs.shelf && !runs.printing) runs.shelf.appendChild(runs.queue[i]);
}

// Where the gap of the run starting at i goes in #doc: right before the run's
// blocks when they stay there undisplayed, else before the block after it.
export function gapPlace(runs, i) {
  if (!runs.shelf) return runs.queue[i];
  const end = runs.runEnd(i);
  return end < runs.length ? runs.queue[end] : null;
}

// Print lays every block out: those on the shelf join #doc for it,
// undisplayed on screen (style.css), and go back after.
export function attachForPrint(runs) {
  if (!runs.shelf || runs.printing) return;
  runs.printing = true;
  const { root, queue, shown } = runs;
  let ref = null;
  for (let i = queue.length - 1; i >= 0; i--) {
    if (!shown[i]) root.insertBefore(queue[i], ref);
    ref = queue[i];
  }
}

export function storeAfterPrint(runs) {
  if (!runs.shelf || !runs.printing) return;
  runs.printing = false;
  for (let i = 0; i < runs.queue.length; i++) if (!runs.shown[i]) runs.shelf.appendChild(runs.queue[i]);
}

// The top-level block of root or of the shelf that holds node, or null.
export function topBlockIn(runs, node) {
  const { root, shelf } = runs;
  let top = node;
  while (top && top.parentNode !== root && (!shelf || top.parentNode !== shelf)) top = top.parentNode;
  return top;
}

// Whether node is part of runs' document, shown or on the shelf.
export function holds(runs, node) {
  return Boolean(node) && (runs.root.contains(node) || Boolean(runs.shelf?.contains(node)));
}
