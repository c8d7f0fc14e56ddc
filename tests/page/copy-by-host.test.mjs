// A long copy under the host goes to the host's clipboard in parts, one call
// each, which it joins: what reaches it is exactly the selected text, though a
// character of two halves (an emoji) stands across a part's end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { openHostDoc } from './doc-helpers.mjs';
import { sectionsMarkdown, sectionsText } from './sections.mjs';

const shared = useBrowser();

// "a" then emoji: every even place from 2 on is the second half of one, so a
// part cut at a round number would fall inside a character.
const EMOJI = `a${'😀'.repeat(140000)}`;

const clipboardCalls = (page) => page.evaluate(() => window.__hostCalls.filter((c) => c.cmd.startsWith('host:clipboard_')));

test('Ctrl+A, Ctrl+C of a long document hands the host its text in parts that join to it exactly', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, `${EMOJI}\n\n${sectionsMarkdown(40)}`, { viewport: { width: 1100, height: 820 } });
  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'host:clipboard_text'), undefined, 15000);
  const calls = await clipboardCalls(page);
  const parts = calls.filter((c) => c.cmd === 'host:clipboard_part');
  const whole = `${EMOJI}\n\n${sectionsText(1, 41)}`;
  assert.ok(parts.length >= 2, `${parts.length} parts`);
  assert.deepEqual(parts.map((c) => c.args.index), parts.map((_, i) => i), 'the parts in order');
  const copy = parts[0].args.copy;
  assert.ok(parts.every((c) => c.args.copy === copy), 'the parts of one copy');
  for (const { args: { text } } of parts) {
    assert.ok(!/[\ud800-\udbff]$/.test(text) && !/^[\udc00-\udfff]/.test(text), 'no part ends inside a character');
  }
  const joined = parts.map((c) => c.args.text).join('');
  assert.ok(joined === whole, `joined: ${joined.length} characters of ${whole.length}`);
  assert.deepEqual(calls.at(-1), { cmd: 'host:clipboard_text', args: { copy, parts: parts.length } });
});

test('a short copy under the host stays with the engine', async () => {
  const { page } = await openHostDoc(shared.browser, shared.server, sectionsMarkdown(3), { viewport: { width: 1100, height: 820 } });
  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  const want = sectionsText(1, 4);
  await waitInPage(page, async (text) => (await navigator.clipboard.readText()) === text, want, 15000)
    .catch(() => {}); // the assertion below shows what came instead
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), want);
  assert.deepEqual(await clipboardCalls(page), []);
});

// A host that refuses the parts (a program without them) must not leave the
// reader with nothing copied: the page's own clipboard write takes the text.
test('a long copy the host refuses goes to the clipboard by the page itself', async () => {
  const md = `${EMOJI}\n\n${sectionsMarkdown(40)}`;
  const { page } = await openHostDoc(shared.browser, shared.server, md, { viewport: { width: 1100, height: 820 } });
  await page.evaluate(() => {
    const own = window.__HOST__.op;
    window.__HOST__.op = (name, args) => (name.startsWith('clipboard_') ? Promise.reject(`host operation not allowed: ${name}`) : own(name, args));
    return navigator.clipboard.writeText('(nothing copied)');
  });
  await page.mouse.click(900, 400);
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  const whole = `${EMOJI}\n\n${sectionsText(1, 41)}`;
  await waitInPage(page, async () => (await navigator.clipboard.readText()) !== '(nothing copied)', undefined, 15000)
    .catch(() => {}); // the assertion below shows what came instead
  const got = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(got === whole, `the clipboard: ${got.length} characters of ${whole.length}`);
});
