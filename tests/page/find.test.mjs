// Find in the document: matching, stepping, what is searchable, the hit cap,
// the selection prefill, clearing, and the reset at every render.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openBrowserDoc, rerender, fence } from './doc-helpers.mjs';

const shared = useBrowser();

const count = (page) => page.textContent('#find-count');
const countIs = (page, want) => waitInPage(page, (w) => document.querySelector('#find-count').textContent === w, want);
const hits = (page) => page.$$eval('#doc mark.find-hit', (marks) => marks.map((m) => m.textContent));
const activeHit = (page) => page.evaluate(() => [...document.querySelectorAll('#doc mark.find-hit')].findIndex((m) => m.classList.contains('active')));
const search = (page, query) => page.evaluate((q) => import('/src/js/find.js').then((m) => m.runFind(q)), query);

// Opens the bar and types query, then waits for the search the typing pause starts.
// On a busy machine a pause between two keys can start a search for a prefix
// first, so the wait is for marks of the whole query, not just for a count.
async function typeQuery(page, query) {
  await page.keyboard.press('Control+f');
  await page.fill('#find-input', '');
  await page.type('#find-input', query);
  await waitInPage(page, (q) => {
    const marks = [...document.querySelectorAll('#doc mark.find-hit')];
    return document.querySelector('#find-input').value === q && document.querySelector('#find-count').textContent !== '0/0'
      && marks.length > 0 && marks.every((m) => m.textContent.toLowerCase() === q.toLowerCase());
  }, query);
}

// Every text node of #doc as [parent tag, text], to compare trees before and after.
const textShape = (page) => page.evaluate(() => {
  const out = [];
  const walk = document.createTreeWalker(document.querySelector('#doc'), NodeFilter.SHOW_TEXT);
  for (let n = walk.nextNode(); n; n = walk.nextNode()) out.push([n.parentNode.nodeName, n.data]);
  return out;
});

test('matching ignores letter case until the case button is pressed', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'Apple, apple and APPLE. Pineapple too.\n');
  await typeQuery(page, 'Apple');
  assert.deepEqual(await hits(page), ['Apple', 'apple', 'APPLE', 'apple']);
  assert.equal(await count(page), '1/4');
  await page.click('#find-case');
  assert.deepEqual(await hits(page), ['Apple']);
  assert.equal(await count(page), '1/1');
  const button = await page.$eval('#find-case', (b) => ({ on: b.classList.contains('on'), focus: document.activeElement.id }));
  assert.deepEqual(button, { on: true, focus: 'find-input' });
  await page.click('#find-case');
  assert.equal(await count(page), '1/4');
});

test('Enter and Shift+Enter step through the hits with wrap-around', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'one x\n\ntwo x\n\nthree x x\n\n- four x\n');
  await typeQuery(page, 'x');
  assert.equal(await count(page), '1/5');
  assert.equal(await activeHit(page), 0);
  // A step pressed before the last one's hit is drawn waits for that frame.
  await page.keyboard.press('Enter');
  await countIs(page, '2/5');
  assert.equal(await activeHit(page), 1);
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.press('Shift+Enter');
  await countIs(page, '5/5');
  assert.equal(await activeHit(page), 4);
  assert.equal(await page.$$eval('#doc mark.find-hit.active', (m) => m.length), 1);
  await page.keyboard.press('Enter');
  await countIs(page, '1/5');
  await page.click('#find-prev');
  await countIs(page, '5/5');
  await page.click('#find-next');
  await countIs(page, '1/5');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'find-input');
});

test('hits do not overlap, never span two text nodes, and keep their place when lower case is longer', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'aaaa\n\nab**cd** ab\n\nİstanbul İSTANBUL\n');
  await search(page, 'aa');
  assert.deepEqual(await hits(page), ['aa', 'aa']);
  await search(page, 'bc');
  assert.equal(await count(page), '0/0');
  await search(page, 'ab');
  assert.equal(await count(page), '1/2');
  // "İ" lower-cases to two code units; the marks must still cover the right letters.
  await search(page, 'stan');
  assert.deepEqual(await hits(page), ['stan', 'STAN']);
});

test('formulas are matched by their source, diagram labels never; code text and gutter numbers are', async () => {
  const md = [
    'Energy: $E=mc^2$ and more.',
    '$$\\frac{Alpha}{2}$$',
    fence('mermaid', 'graph TD\n  Alpha-->Omega'),
    fence('js', 'const Alpha = "E=mc^2";\nlet two = 2;'),
  ].join('\n\n');
  const { page, errors } = await openBrowserDoc(shared.browser, shared.server, md);
  await waitInPage(page, () => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg'), undefined, 15000);
  const outside = () => page.$$eval('#doc mark.find-hit', (marks) => marks.filter((m) => m.closest('.katex, .mermaid')).length);
  const where = () => page.$$eval('#doc mark.find-hit', (marks) => marks.map((m) => (m.closest('.gutter') ? 'gutter'
    : m.closest('pre') ? 'code' : m.closest('.math-src') ? 'formula' : 'other')));
  await search(page, 'Alpha');
  assert.deepEqual(await hits(page), ['Alpha', 'Alpha']);
  assert.deepEqual(await where(), ['formula', 'code']);
  await search(page, 'mc');
  assert.deepEqual(await where(), ['formula', 'code']);
  await search(page, '2');
  assert.deepEqual(await where(), ['formula', 'formula', 'gutter', 'code', 'code']);
  assert.equal(await outside(), 0);
  await search(page, 'Omega');
  assert.equal(await count(page), '0/0');
  assert.deepEqual(errors, []);
});

test('a search marks at most 3000 hits and says so with a plus', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, `${'x '.repeat(3500)}\n\nmore x x\n`);
  await search(page, 'x');
  assert.equal(await count(page), '1/3000+');
  const got = await page.evaluate(() => {
    const marks = document.querySelectorAll('#doc mark.find-hit');
    const last = marks[marks.length - 1];
    return { marks: marks.length, rest: last.nextSibling.data.length, tail: last.nextSibling.data.slice(0, 4) };
  });
  assert.deepEqual(got, { marks: 3000, rest: 'x '.repeat(500).length - 1 + 1, tail: ' x x' });
  await page.evaluate(() => import('/src/js/find.js').then((m) => m.gotoHit(-1)));
  assert.equal(await count(page), '3000/3000+');
  await search(page, 'more');
  assert.equal(await count(page), '1/1');
});

test('the selection fills the input only when it is one line of at most 60 characters', async () => {
  const sixty = 'b'.repeat(60);
  const md = `${'a'.repeat(61)}\n\n${sixty}\n\nfirst line\n\nsecond line\n\nword\n`;
  const { page } = await openBrowserDoc(shared.browser, shared.server, md);
  const select = (from, to = from) => page.evaluate(([a, b]) => {
    const ps = document.querySelectorAll('#doc p');
    const range = document.createRange();
    range.setStart(ps[a].firstChild, 0);
    range.setEnd(ps[b].firstChild, ps[b].firstChild.length);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }, [from, to]);
  const input = () => page.$eval('#find-input', (i) => ({ value: i.value, focus: document.activeElement === i, all: i.selectionStart === 0 && i.selectionEnd === i.value.length }));
  await select(4);
  await page.keyboard.press('Control+f');
  assert.deepEqual(await input(), { value: 'word', focus: true, all: true });
  assert.equal(await count(page), '1/1');

  await select(0);
  await page.keyboard.press('Control+f');
  assert.equal((await input()).value, 'word', '61 characters are not taken');
  await select(2, 3);
  await page.keyboard.press('Control+f');
  assert.equal((await input()).value, 'word', 'two lines are not taken');
  assert.equal(await count(page), '1/1', 'the previous text is searched again');

  await select(1);
  await page.keyboard.press('Control+f');
  assert.equal((await input()).value, sixty);
});

test('find does nothing on the empty page', async () => {
  const { page } = await shared.open();
  await waitInPage(page, () => document.querySelector('#langs button'));
  await page.keyboard.press('Control+f');
  assert.equal(await page.$eval('#findbar', (b) => b.hidden), true);
});

test('clearing a search restores the same text nodes, so the next search matches across old splits', async () => {
  const md = 'Alpha **beta** gamma alpha.\n\n| a | alpha |\n|---|---|\n| alphabet | x |\n\n' + fence('python', 'alpha = "alpha beta"\n# alpha') + '\n> quoted alpha\n';
  const { page } = await openBrowserDoc(shared.browser, shared.server, md);
  const before = await textShape(page);
  await typeQuery(page, 'alpha');
  assert.equal(await count(page), '1/8');
  await page.keyboard.press('Escape');
  assert.deepEqual(await textShape(page), before);
  const bar = await page.evaluate(() => ({ hidden: document.querySelector('#findbar').hidden, count: document.querySelector('#find-count').textContent, input: document.querySelector('#find-input').value }));
  assert.deepEqual(bar, { hidden: true, count: '0/0', input: 'alpha' });

  await search(page, 'ph');
  await search(page, 'alpha gamma');
  assert.deepEqual(await hits(page), [], 'bold splits this text, so there is nothing to find');
  await search(page, 'gamma alpha');
  assert.deepEqual(await hits(page), ['gamma alpha'], 'the split made by the "ph" search is gone');
  await page.evaluate(() => import('/src/js/find.js').then((m) => m.clearFind()));
  assert.deepEqual(await textShape(page), before);
});

test('a render closes the bar and drops the marks; the input keeps its text for the next search', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'needle one\n\nneedle two\n');
  await typeQuery(page, 'needle');
  await page.click('#find-case');
  await rerender({ page }, 'needle again\n');
  const got = await page.evaluate(() => ({
    hidden: document.querySelector('#findbar').hidden,
    marks: document.querySelectorAll('mark.find-hit').length,
    count: document.querySelector('#find-count').textContent,
    input: document.querySelector('#find-input').value,
    caseOn: document.querySelector('#find-case').classList.contains('on'),
  }));
  assert.deepEqual(got, { hidden: true, marks: 0, count: '0/0', input: 'needle', caseOn: true });
  await page.evaluate(() => getSelection().removeAllRanges());
  await page.keyboard.press('Control+f');
  assert.equal(await count(page), '1/1');
});

test('typing searches after a pause; closing during the pause cancels the search', async () => {
  const { page } = await openBrowserDoc(shared.browser, shared.server, 'delayed words here\n');
  // Stop the page's clock so that only runFor moves it: on a loaded machine
  // the pause could otherwise pass between two keys, or before the Escape.
  await page.clock.install();
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.keyboard.press('Control+f');
  await page.type('#find-input', 'word');
  await page.clock.runFor(129);
  assert.equal(await count(page), '0/0', 'no search before the pause is over');
  await page.clock.runFor(2);
  assert.equal(await count(page), '1/1');

  await page.fill('#find-input', 'here');
  await page.keyboard.press('Escape');
  // Past the typing delay, the bar is still closed and nothing is marked.
  await page.clock.runFor(1000);
  assert.equal(await page.$$eval('mark.find-hit', (m) => m.length), 0);
  assert.equal(await count(page), '0/0');
});
