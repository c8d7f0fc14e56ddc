// The find hits in the document's text: each wrapped in a mark, and taken out
// again, the text nodes joined back as they were.

function markRanges(node, ranges, marks) {
  const text = node.data;
  const pieces = document.createDocumentFragment();
  let done = 0;
  for (let r = 0; r < ranges.length; r += 2) {
    const from = ranges[r];
    const to = ranges[r + 1];
    if (from > done) pieces.appendChild(document.createTextNode(text.slice(done, from)));
    const mark = document.createElement('mark');
    mark.className = 'find-hit';
    mark.textContent = text.slice(from, to);
    pieces.appendChild(mark);
    marks.push(mark);
    done = to;
  }
  if (done < text.length) pieces.appendChild(document.createTextNode(text.slice(done)));
  node.parentNode.replaceChild(pieces, node);
}

// Marks the hits of a search, found first and split after: walking and
// changing the tree at once would disturb the walk, and nodes without a hit
// are never touched. The marks come in document order.
export function markHits(groups) {
  const marks = [];
  for (const { found } of groups) {
    for (let i = 0; i < found.length; i += 2) markRanges(found[i], found[i + 1], marks);
  }
  return marks;
}

// The marks are known: looking for them in a document of a million elements
// would cost a walk of it all.
export function unmarkHits(marks) {
  const parents = new Set();
  for (const mark of marks) {
    const parent = mark.parentNode;
    if (!parent) continue;
    parent.replaceChild(document.createTextNode(mark.textContent), mark);
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
}
