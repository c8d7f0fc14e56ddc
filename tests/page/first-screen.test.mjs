// An open from the top shows its first screen alone before that screen is
// drawn: every block shown then costs its code's colouring and formulas, and
// the screens below follow right after the first frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, fence } from './doc-helpers.mjs';

const shared = useBrowser();

// Sections of a heading, a paragraph and a coloured code block, far more than
// the forty blocks a document is shown whole up to.
const sections = (count) => Array.from({ length: count }, (_, i) => `## Part ${i}\n\nWords about part ${i}, ${'and more words '.repeat(8)}.\n\n`
  + fence('js', Array.from({ length: 4 }, (_, n) => `const p${i}_${n} = compute(${n});`).join('\n'))).join('\n');

// Opens md from the top, as a document is opened, and reads what is shown as
// soon as the render has put it in place, before any frame is drawn.
const openNow = (page, md) => page.evaluate(`(async (text) => {
  const [{ state }, { render }] = await Promise.all([import('/src/js/state.js'), import('/src/js/pipeline.js')]);
  state.src = text;
  await render({ fromTop: true });
  const shown = [...document.querySelectorAll('#doc > :not(.gap)')].filter((b) => b.getClientRects().length > 0);
  return {
    view: innerHeight,
    tops: shown.map((b) => b.getBoundingClientRect().top),
    bottom: shown.at(-1).getBoundingClientRect().bottom,
    coloured: document.querySelectorAll('#doc .codeblock code span').length > 0,
  };
})(${JSON.stringify(md)})`);

// How far below the view's top the blocks shown now reach.
const shownReach = (page) => page.evaluate(() => {
  const shown = [...document.querySelectorAll('#doc > :not(.gap)')].filter((b) => b.getClientRects().length > 0);
  return shown.at(-1).getBoundingClientRect().bottom;
});

for (const viewport of [{ width: 1100, height: 820 }, { width: 800, height: 1400 }]) {
  test(`an open shows its first screen alone before it is drawn, the screens below right after (${viewport.width}x${viewport.height})`, async () => {
    const { page } = await openBrowserDoc(shared.browser, shared.server, 'x', { viewport });
    const first = await openNow(page, sections(60));
    assert.ok(first.bottom >= first.view, `the first screen is covered: the blocks shown reach ${first.bottom} of ${first.view} px`);
    const below = first.tops.filter((top) => top >= first.view).length;
    assert.ok(below <= 2, `${below} blocks shown wholly below the first screen`);
    assert.ok(first.coloured, 'the code on the first screen is coloured with it');
    // The background showing, or the view's own fill, goes on with the screens below.
    await waitInPage(page, (view) => {
      const shown = [...document.querySelectorAll('#doc > :not(.gap)')].filter((b) => b.getClientRects().length > 0);
      return shown.at(-1).getBoundingClientRect().bottom >= 2 * view;
    }, first.view, 10000);
    assert.ok((await shownReach(page)) >= 2 * first.view);
  });
}
