// Copying from a document, long or short, with real keys and mouse: the
// clipboard gets exactly the document text the reader selected, whatever part
// of the document is laid out at the moment, and never the page's own labels
// (code-block copy buttons, language labels, line numbers), its header, its
// contents list or its find bar.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, contentsEntry } from './doc-helpers.mjs';
import { sectionsMarkdown, sectionsText } from './sections.mjs';

const shared = useBrowser();
const open = (md) => openBrowserDoc(shared.browser, shared.server, md, { viewport: { width: 1100, height: 820 } });

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

// Puts a marker on the clipboard, copies with the keys, and waits for the copy.
async function copyWithKeys(page) {
  await page.evaluate(() => navigator.clipboard.writeText('(nothing copied)'));
  await page.keyboard.press('Control+c');
  const deadline = Date.now() + 15000;
  for (;;) {
    const text = await clipboard(page);
    if (text !== '(nothing copied)' || Date.now() > deadline) return text;
    await new Promise((r) => { setTimeout(r, 20); });
  }
}

async function allShown(page) {
  await page.evaluate(async () => {
    window.__reveal = await import('/src/js/reveal.js');
    // The document's top-level blocks of one kind, shown or kept out of #doc.
    const { docBlocks } = await import('/src/js/doc-blocks.js');
    window.__blocksOf = (name) => docBlocks().filter((b) => b.localName === name);
  });
  await waitInPage(page, () => window.__reveal.allRevealed(), undefined, 90000);
}

// The first line of a difference, for a readable failure.
function firstDifference(got, want) {
  let i = 0;
  while (i < got.length && got[i] === want[i]) i++;
  return `at ${i} of ${want.length}: got ${JSON.stringify(got.slice(i, i + 60))}, want ${JSON.stringify(want.slice(i, i + 60))}`;
}

function assertText(got, want, what) {
  assert.ok(got === want, `${what}: ${got.length} characters, ${firstDifference(got, want)}`);
}

for (const [what, sections] of [['a short document', 6], ['a long document that folds', 700]]) {
  test(`Ctrl+A, Ctrl+C in ${what} copies the document's text, and only that`, async () => {
    const { page } = await open(sectionsMarkdown(sections));
    const whole = sectionsText(1, sections + 1);
    // At once, while the background is still showing the rest.
    await page.mouse.click(900, 400);
    await page.keyboard.press('Control+a');
    assertText(await copyWithKeys(page), whole, 'right after the open');
    if (sections > 100) {
      // Folded: far blocks are put away again.
      await allShown(page);
      await page.mouse.click(900, 400);
      await page.keyboard.press('Control+a');
      assertText(await copyWithKeys(page), whole, 'folded');
    }
    // In the find field, Ctrl+A selects what was typed there.
    await page.keyboard.press('Control+f');
    await page.keyboard.type('Section 4');
    await page.keyboard.press('Control+a');
    assert.equal(await copyWithKeys(page), 'Section 4');
  });
}

test('a click, PageDowns far on, then a Shift+click copies everything between, folded or not', async () => {
  const { page } = await open(sectionsMarkdown(700));
  await page.evaluate(() => { document.documentElement.style.scrollBehavior = 'auto'; });
  await allShown(page);
  const heading = (n) => page.evaluate((k) => {
    const h = window.__blocksOf('h2')[k - 1];
    const r = h.getBoundingClientRect();
    return { x: r.left + 2, y: r.top + r.height / 2, laidOut: r.height > 0 };
  }, n);
  await page.click(await contentsEntry(page, 99));
  await waitInPage(page, () => {
    const r = window.__blocksOf('h2')[99].getBoundingClientRect();
    return r.height > 0 && r.top > 0 && r.top < 200;
  });
  // Clicked once it stands still, as a reader clicks what they see.
  let start = await heading(100);
  for (let still = 0; still < 5;) {
    await page.waitForTimeout(100);
    const now = await heading(100);
    still = now.y === start.y ? still + 1 : 0;
    start = now;
  }
  await page.mouse.click(start.x, start.y);
  assert.equal(await page.evaluate(() => getSelection().anchorNode.textContent), 'Section 100', 'the click put the caret in the heading');
  for (let i = 0; i < 40; i++) await page.keyboard.press('PageDown');
  // The blocks after the click fold once the reader pauses.
  await waitInPage(page, () => window.__blocksOf('p')[100].getClientRects().length === 0, undefined, 30000);
  const end = await page.evaluate(() => {
    const p = [...document.querySelectorAll('#doc > p')].find((el) => {
      const r = el.getBoundingClientRect();
      return r.height > 0 && r.top > innerHeight / 3;
    });
    const r = p.getBoundingClientRect();
    return { x: r.left + 40, y: r.top + 5, section: Number(/section (\d+)/.exec(p.textContent)[1]) };
  });
  // Held down as a reader does: a click's own modifiers do not extend a selection.
  await page.keyboard.down('Shift');
  await page.mouse.click(end.x, end.y);
  await page.keyboard.up('Shift');
  const copied = await copyWithKeys(page);
  const through = sectionsText(100, end.section + 1);
  assert.ok(end.section > 110, `the Shift+click was in section ${end.section}`);
  assert.ok(copied.startsWith(`Section 100\n\nWords of section 100`), `the copy starts at the click: ${JSON.stringify(copied.slice(0, 40))}`);
  assert.ok(through.startsWith(copied), `the copy is the text from the click on: ${firstDifference(copied, through)}`);
  assert.ok(copied.length > sectionsText(100, end.section).length, `the copy reaches section ${end.section}: ${copied.length} characters`);
});

// The engine keeps an element's class list, once asked for, as long as the
// element lives: a copy that asked each element of a 64 MiB document for its
// own held hundreds of MB more from then on.
test('a copy of the whole document asks no element for its class list', async () => {
  const { page } = await open(sectionsMarkdown(700));
  await allShown(page);
  await page.evaluate(() => {
    const own = Object.getOwnPropertyDescriptor(Element.prototype, 'classList');
    window.__classLists = 0;
    window.__countClassLists = (on) => {
      Object.defineProperty(Element.prototype, 'classList', on
        ? { ...own, get() { window.__classLists++; return own.get.call(this); } } : own);
    };
  });
  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.evaluate(() => window.__countClassLists(true));
  const copied = await copyWithKeys(page);
  const asked = await page.evaluate(() => { window.__countClassLists(false); return window.__classLists; });
  assertText(copied, sectionsText(1, 701), 'the copy');
  assert.equal(asked, 0, 'class lists asked for during the copy');
});

// Each node a script reaches gets an object of its own that the engine keeps
// as long as the node lives (50 MB more for a 10 MB document's 800,000
// nodes): a whole copy reads what holds only running text, a code block's
// lines, a cell, a list item, in one piece.
test('a copy of the whole document does not go node by node through code, cells or list items', async () => {
  const { page } = await open(sectionsMarkdown(30));
  await page.evaluate(() => {
    const own = ['firstChild', 'nextSibling'].map((name) => [name, Object.getOwnPropertyDescriptor(Node.prototype, name)]);
    window.__inside = [];
    window.__watchNodes = (on) => {
      for (const [name, d] of own) {
        Object.defineProperty(Node.prototype, name, on ? {
          ...d,
          get() {
            const node = d.get.call(this);
            const el = node && (node.nodeType === Node.ELEMENT_NODE ? node.parentElement : node.parentNode);
            if (el && el.closest('pre, td, th, li')) window.__inside.push(el.closest('pre, td, th, li').localName);
            return node;
          },
        } : d);
      }
    };
  });
  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.evaluate(() => window.__watchNodes(true));
  const copied = await copyWithKeys(page);
  const inside = await page.evaluate(() => { window.__watchNodes(false); return [...new Set(window.__inside)]; });
  assertText(copied, sectionsText(1, 31), 'the copy');
  assert.deepEqual(inside, [], 'read node by node inside');
});
