// Follow mode: the header toggle and its shortcut, the offer in the file bar,
// and the watch showing each new version at once at the reader's place, or at
// the end of a growing file, one read per poll at most.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, waitInPage } from './harness.mjs';
import { STRINGS } from '../../src/js/strings.js';

const A = '/docs/a.md';
const shared = useBrowser();

const para = (tag, n) => Array.from({ length: n }, (_, i) => `${tag} paragraph ${i}`).join('\n\n');
const long = (tag, n = 200) => `# Long\n\n${para(tag, n)}\n`;

async function reader(files = { [A]: long('v00') }, { following = true } = {}) {
  const r = await shared.open({
    host: { files, answers: { cli_file: A } },
    storage: following ? { 'tl-follow': '1' } : undefined,
    beforeLoad: (page) => page.clock.install(),
  });
  const { page } = r;
  await waitInPage(page, () => window.__hostCalls.some((c) => c.cmd === 'file_stamp'));
  await page.evaluate(async () => { window.__reveal = await import('/src/js/reveal.js'); });
  await waitInPage(page, () => window.__reveal.allRevealed(), undefined, 15000);
  return r;
}

const save = (page, text, stamp) => page.evaluate(([p, t, s]) => {
  window.__fakeHost.files[p] = t;
  window.__fakeHost.stamps[p] = s;
}, [A, text, stamp]);
const reads = (page) => page.evaluate(() => window.__hostCalls.filter((c) => c.cmd === 'read_md').length);

async function tick(page) {
  await page.clock.runFor(2000);
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
}

// The paragraph whose top is nearest below the header: what the reader reads.
const topParagraph = (page) => page.evaluate(() => {
  const ps = [...document.querySelectorAll('#doc p')];
  return ps.find((p) => p.getBoundingClientRect().bottom > 80)?.textContent ?? null;
});

const followButton = (page) => page.$eval('#btn-follow', (b) => ({ on: b.classList.contains('on'), pressed: b.getAttribute('aria-pressed'), title: b.title }));

test('the toggle is off by default, turned on by the button or Alt+F, shown pressed, and remembered', async () => {
  const first = await shared.open({ host: { files: {} } });
  assert.deepEqual(await followButton(first.page), { on: false, pressed: 'false', title: STRINGS['zh-CN'].followT });
  await first.page.click('#btn-follow');
  assert.deepEqual(await followButton(first.page), { on: true, pressed: 'true', title: STRINGS['zh-CN'].followOffT });
  assert.equal(await first.page.evaluate(() => localStorage.getItem('tl-follow')), '1');
  await first.page.keyboard.press('Alt+f');
  assert.equal((await followButton(first.page)).on, false);
  await first.page.keyboard.press('Alt+f');
  await first.close();

  // Every locale has both tooltips, and a new page starts as the reader left it.
  for (const [locale, lang] of [['en-US', 'en'], ['ja-JP', 'ja'], ['zh-TW', 'zh-TW']]) {
    const again = await shared.open({ host: { files: {} }, locale, storage: { 'tl-follow': '1' } });
    const b = await followButton(again.page);
    assert.deepEqual(b, { on: true, pressed: 'true', title: STRINGS[lang].followOffT });
    assert.match(STRINGS[lang].followT, /Alt\+F/);
    await again.close();
  }
});

test('each new version is shown at once at the same place, one read per poll however many writes', async () => {
  const { page, errors } = await reader();
  await page.evaluate(() => window.scrollTo({ top: 3000, behavior: 'instant' }));
  await waitInPage(page, () => window.scrollY === 3000);
  const before = await topParagraph(page);
  const readsBefore = await reads(page);

  // A burst: ten writes between two polls.
  // Versions of one length, as an editor's saves of a line changed in place.
  for (let i = 1; i <= 10; i++) await save(page, long(`v${String(i).padStart(2, '0')}`), 1000 + i);
  await tick(page);
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('v10 paragraph 0'));
  assert.equal(await reads(page), readsBefore + 1, 'one read for the burst');
  assert.equal(await topParagraph(page), before.replace('v00', 'v10'), 'the same paragraph at the top');
  assert.equal(await page.evaluate(() => document.querySelector('#filebar').hidden), true, 'no notice in follow mode');

  await tick(page);
  await tick(page);
  assert.equal(await reads(page), readsBefore + 1, 'an unchanged file is not read again');
  assert.deepEqual(errors, []);
});

test('a reader at the end of a growing file stays at the end', async () => {
  const { page } = await reader({ [A]: long('log', 120) });
  await page.evaluate(() => window.scrollTo({ top: document.documentElement.scrollHeight, behavior: 'instant' }));
  for (let n = 130; n <= 160; n += 10) {
    await save(page, long('log', n), 1000 + n);
    await tick(page);
    await waitInPage(page, (k) => document.querySelector('#doc').textContent.includes(`log paragraph ${k - 1}`), n);
    await waitInPage(page, () => window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 4);
  }
});

test('a version read while its length was still changing is read again at the next poll', async () => {
  const { page } = await reader({ [A]: long('w', 50) });
  const start = await reads(page);
  // Written in two parts within the same stamp: the first poll reads the first part.
  await save(page, long('w', 60), 5000);
  await tick(page);
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('w paragraph 59'));
  await save(page, long('w', 70), 5000);
  await tick(page);
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('w paragraph 69'));
  // The length now stayed as it was: no further read.
  await tick(page);
  await tick(page);
  assert.equal(await reads(page), start + 3);
});

test('the file bar offers follow mode with a change, and taking it shows the new version', async () => {
  const { page } = await reader({ [A]: '# A\n\nfirst\n' }, { following: false });
  await save(page, '# A\n\nsecond\n', 2000);
  await tick(page);
  await waitInPage(page, () => !document.querySelector('#filebar').hidden);
  assert.equal(await page.$eval('#filebar-follow', (b) => [b.hidden, b.textContent].join('|')), `false|${STRINGS['zh-CN'].followBar}`);
  await page.click('#filebar-follow');
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('second'));
  assert.equal(await page.evaluate(() => document.querySelector('#filebar').hidden), true);
  assert.equal((await followButton(page)).on, true);
});

test('following, a deleted file is announced and shown again once it is back', async () => {
  const { page } = await reader({ [A]: '# A\n\nfirst\n' });
  await page.evaluate((p) => { delete window.__fakeHost.files[p]; window.__fakeHost.stamps[p] = null; }, A);
  await tick(page);
  await waitInPage(page, (text) => document.querySelector('#filebar-msg').textContent === text, STRINGS['zh-CN'].deleted);
  assert.equal(await page.$eval('#filebar-follow', (b) => b.hidden), true);
  await save(page, '# A\n\nback\n', 9000);
  await tick(page);
  await waitInPage(page, () => document.querySelector('#doc').textContent.includes('back'));
  assert.equal(await page.evaluate(() => document.querySelector('#filebar').hidden), true);
});
