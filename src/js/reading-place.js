// The reader's place, for whatever has to put the reader back where they
// were (a refresh, a reopened document, going back):
//   readingPlace() → { blockIndex, offset, zoom } or null at the very top:
//     the top-level block of #doc at the top of the view (below the header),
//     how many CSS pixels the view's top is below that block's top, and the
//     type size (state.zoom) it was taken at. Plain data: it may be stored.
//   restorePlace(place): puts the view back there in the document now shown,
//     showing the blocks there first; the offset is scaled to the type size
//     of the moment, and an index past the end lands on the last block.
export { readingPlace, restorePlace } from './reveal.js';
