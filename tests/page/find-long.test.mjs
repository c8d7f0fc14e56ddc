// Find in a long document, whose far blocks are folded or not shown yet and
// may still wait for their code to be built and their formulas typeset: the
// hits are those of the whole document, the first one is on screen in the
// frame its count first shows in, and Enter goes through the hits in order,
// each drawn before the next.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc } from './doc-helpers.mjs';
import { sectionsMarkdown } from './sections.mjs';

const shared = useBrowser();

const SECTIONS = 1200;
const NEEDLE = 'zebrafinch';
// Three hits, all in the last sections.
const LONG = `${sectionsMarkdown(SECTIONS)}\n\nA ${NEEDLE} here.\n\nAnother ${NEEDLE}.\n\nThe last ${NEEDLE} of all.\n`;

const open = () => openBrowserDoc(shared.browser, shared.server, LONG);

// Records, at every frame, the counter and which hit is current and whether
// it is in the view.
const sampleFrames = (page) => page.evaluate(() => {
  window.__frames = [];
  const frame = () => {
    const active = document.querySelector('#doc mark.find-hit.active');
    const marks = active ? [...document.querySelectorAll('#doc mark.find-hit')] : [];
    const r = active?.getBoundingClientRect();
    window.__frames.push({
      count: document.querySelector('#find-count').textContent,
      active: active ? marks.indexOf(active) + 1 : 0,
      inView: Boolean(r && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight),
    });
    if (!window.__stopFrames) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
});

async function framesUntil(page, count) {
  await waitInPage(page, (c) => document.querySelector('#find-count').textContent === c, count, 15000);
  // A few more frames with the count settled: a glide would still be under way.
  await page.evaluate(() => new Promise((done) => {
    let n = 0;
    const next = () => (++n >= 20 ? done() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  return page.evaluate(() => { window.__stopFrames = true; return window.__frames; });
}

const CASES = [
  { name: 'Enter twice right after the typing, before the search has even run', enter: async (page) => {
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
  } },
  { name: 'Enter as soon as the count shows', enter: async (page) => {
    await waitInPage(page, () => document.querySelector('#find-count').textContent !== '0/0', undefined, 15000);
    await page.keyboard.press('Enter');
  } },
];

for (const { name, enter } of CASES) {
  test(`a far hit is on screen as its count shows; ${name} goes to hit 1, then 2`, async () => {
    const { page } = await open();
    await sampleFrames(page);
    await page.keyboard.press('Control+f');
    await page.keyboard.type(NEEDLE);
    await enter(page);
    const frames = (await framesUntil(page, '2/3')).filter((f) => f.count !== '0/0');
    // The counts the reader saw, in order, each once.
    const seen = frames.map((f) => f.count).filter((c, i, all) => c !== all[i - 1]);
    assert.deepEqual(seen, ['1/3', '2/3'], name);
    const wrong = frames.filter((f) => f.active !== Number(f.count[0]) || !f.inView);
    assert.deepEqual(wrong.slice(0, 3), [], `${name}: frames whose counter names a hit not on screen`);
  });
}

// What a search finds in blocks not prepared yet, compared with the same
// search once every block is built and typeset: text, code, a formula's
// source, and the labels code blocks get when built (line numbers, the
// language, the copy button).
test('a search of a long document finds what it would with every block built, and builds only the blocks it marks and shows', async () => {
  const { page } = await open();
  const QUERIES = [NEEDLE, 's1190_5 =', 'x_{1187}', '6', '06', 'js', '复制', 'item 1199.2'];
  const search = (queries) => page.evaluate(async (qs) => {
    const find = await import('/src/js/find.js');
    // The whole document, its blocks kept out of #doc included.
    const { docBlocks, docQueryAll } = await import('/src/js/doc-blocks.js');
    // A search of one slice ends in its own task; a longer one goes on in
    // later tasks, between which the background shows (and builds) blocks.
    const built = () => docQueryAll('.codeblock').length;
    const before = built();
    const results = [];
    for (const q of qs) {
      await find.runFind(q);
      const marks = docQueryAll('mark.find-hit');
      const blockOf = (m) => (!m ? -1 : docBlocks().findIndex((b) => b.contains(m)));
      const got = { q, count: document.querySelector('#find-count').textContent, first: blockOf(marks[0]), last: blockOf(marks.at(-1)) };
      find.clearFind();
      results.push(got);
    }
    return { results, built: built() - before };
  }, queries);
  const FEW = [NEEDLE, 's1190_5 =', 'x_{1187}'];
  const { results: lazily, built } = await search(FEW);
  // Those around each first hit are shown, and so built; of the other 1,200, none.
  assert.ok(built < 100, `${built} code blocks built by three searches`);
  const { results: lazilyAll } = await search(QUERIES);
  await page.evaluate(() => import('/src/js/reveal.js').then((R) => R.prepareAll()));
  const { results: whole } = await search(QUERIES);
  assert.deepEqual(lazilyAll, whole);
  assert.deepEqual(lazily, whole.filter((w) => FEW.includes(w.q)));
  assert.ok(whole.every((w) => w.count !== '0/0'), JSON.stringify(whole));
});

// A search longer than a slice goes on in later tasks. With a page clock that
// runs a slice out at every reading, each block is its own task, whatever
// the machine: nothing is marked until the search is over, a newer search
// or a closed bar stops an older one at once, a hit whose text was replaced
// meanwhile (as colouring does) is marked in the text now there, and an
// Enter during the search steps once its first hit is drawn.
test('a long search hands the thread back between blocks; a newer search or a closed bar stops it', async () => {
  const { page } = await open();
  await page.evaluate(() => {
    const real = performance.now.bind(performance);
    let skew = 0;
    window.__realNow = real;
    performance.now = () => real() + (skew += 60);
  });
  const got = await page.evaluate(async (needle) => {
    const find = await import('/src/js/find.js');
    const { docBlocks, docQueryAll } = await import('/src/js/doc-blocks.js');
    const tick = () => new Promise((ok) => { const c = new MessageChannel(); c.port1.onmessage = () => ok(); c.port2.postMessage(0); });
    const marks = () => docQueryAll('mark.find-hit');
    const count = () => document.querySelector('#find-count').textContent;
    const ticksUntil = async (promise) => {
      let over = false;
      promise.then(() => { over = true; });
      let n = 0;
      while (!over) { await tick(); n++; }
      return n;
    };
    const out = {};
    const whole = find.runFind(needle);
    out.markedAtOnce = marks().length;
    out.wholeTasks = await ticksUntil(whole);
    out.whole = { count: count(), marks: marks().length };

    find.runFind('Another');
    const newer = find.runFind(`${needle} here`);
    await newer;
    for (let i = 0; i < 20; i++) await tick();
    out.newer = { count: count(), marks: marks().map((m) => m.textContent) };

    const closed = find.runFind(needle);
    find.clearFind();
    out.closedTasks = await ticksUntil(closed);
    out.closedMarks = marks().length;

    const p = docBlocks().find((el) => el.localName === 'p' && el.textContent.startsWith('Words of section 3 '));
    const search = find.runFind('words of section 3 ');
    for (let i = 0; i < 200; i++) await tick();
    p.firstChild.replaceWith(document.createTextNode(p.firstChild.data));
    await search;
    out.replaced = { count: count(), marks: marks().map((m) => [m.textContent, p.contains(m)]) };
    find.clearFind();
    return out;
  }, NEEDLE);
  assert.equal(got.markedAtOnce, 0, 'nothing is marked when the search starts');
  assert.ok(got.wholeTasks > 100, `the search took ${got.wholeTasks} tasks`);
  assert.deepEqual(got.whole, { count: '1/3', marks: 3 });
  assert.deepEqual(got.newer, { count: '1/1', marks: [`${NEEDLE} here`] });
  assert.ok(got.closedTasks < 3, `a closed search stops at its next slice (${got.closedTasks} tasks)`);
  assert.equal(got.closedMarks, 0);
  assert.deepEqual(got.replaced, { count: '1/1', marks: [['Words of section 3 ', true]] });

  // Enter in the bar: the first searches at once, the second waits for the
  // first hit to be drawn, then steps.
  await page.keyboard.press('Control+f');
  await page.keyboard.type(NEEDLE);
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await waitInPage(page, () => document.querySelector('#find-count').textContent === '2/3', undefined, 15000);
  await page.evaluate(() => { performance.now = window.__realNow; });
});
