// The contents column lists only the entries near its view (src/js/toc-list.js):
// before a click on an entry far down, the column is scrolled to it, as a
// reader drags its scroll bar, and the entry is waited for.
import { waitFor } from './harness.mjs';
import { entryInColumn, entrySelector, listSize, scrollColumnTo } from '../page/contents-view.mjs';

export const contentsSize = (drv) => drv.eval(listSize);

export async function contentsEntry(drv, index) {
  const selector = entrySelector(index);
  await drv.eval(scrollColumnTo, index);
  await waitFor(() => drv.eval(entryInColumn, selector), { what: `contents entry ${index} listed in view` });
  return selector;
}
