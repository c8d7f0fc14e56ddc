// The contents column of a long document in the real program, with the real
// wheel, mouse and keys: it lists only the entries near its view, so what the
// wheel scrolls into view must be there to click, a click far down must land
// the document there, and the column must follow the reader to the end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { click, clickInView, screenPoint } from './pointer.mjs';
import { contentsEntry, contentsSize } from './contents.mjs';
import { entryInColumn } from '../page/contents-view.mjs';

const PAGE_ENV = process.env.TALLOWEN_PAGE_DIR ? { TALLOWEN_PAGE_DIR: process.env.TALLOWEN_PAGE_DIR } : {};
const COUNT = 3000;
const DOC = Array.from({ length: COUNT }, (_, i) => `## Part ${i}\n\nWords of part ${i}.`).join('\n\n');

const key = (d, combo) => d.x('xdotool', ['key', '--clearmodifiers', combo]);

// The heading's top in the view, once it has stopped moving.
const restingTop = (drv, id) => waitFor(async () => {
  const top = () => drv.eval((h) => Math.round(document.getElementById(h).getBoundingClientRect().top), id);
  const a = await top();
  await new Promise((ok) => { setTimeout(ok, 150); });
  return a === await top() ? { top: a } : null;
}, { what: `${id} at rest` });

test('the wheel brings listed entries into the column, a click on one far down lands the document there, and the column follows to the end', async (t) => {
  const d = await desktop(t, { files: { 'parts.md': DOC } });
  const drv = await d.driver([d.path('parts.md')], { env: PAGE_ENV });
  const id = await d.waitForTitle('parts.md' + TITLE_SUFFIX);
  await waitFor(async () => (await contentsSize(drv)) === COUNT, { what: 'the contents listed' });

  // The wheel over the column, then a click on whatever entry stands in its
  // middle (a little below the pointer: a move to where the pointer is
  // already would wait for ever).
  const centre = await screenPoint(d, drv, id, '#toc');
  await d.x('xdotool', ['mousemove', '--sync', String(centre.x), String(centre.y - 60), 'click', '--repeat', '40', '--delay', '15', '5']);
  let column = null;
  await waitFor(async () => {
    const now = await drv.eval(() => Math.round(document.querySelector('#toc').scrollTop));
    const still = now > 1000 && now === column;
    column = now;
    return still;
  }, { interval: 200, what: 'the column scrolled by the wheel, at rest' });
  const under = await drv.eval(() => {
    const c = document.querySelector('#toc').getBoundingClientRect();
    const x = c.left + c.width / 2;
    const y = c.top + c.height / 2;
    const link = document.elementFromPoint(x, y)?.closest('#toc a');
    const r = link?.getBoundingClientRect();
    return link ? { x, y: r.top + r.height / 2, href: link.getAttribute('href') } : null;
  });
  assert.ok(under, 'an entry stands under the pointer after the wheel');
  await clickInView(d, drv, id, under);
  const target = decodeURIComponent(under.href.slice(1));
  const { top } = await restingTop(drv, target);
  assert.ok(Math.abs(top - 72) <= 1, `${target} under the header (at ${top})`);

  // Far down, by the scroll bar, then a real click.
  await click(d, drv, id, await contentsEntry(drv, 2500));
  const far = (await restingTop(drv, 'h-2500-Part-2500')).top;
  assert.ok(Math.abs(far - 72) <= 1, `entry 2500's heading under the header (at ${far})`);
  await waitFor(() => drv.eval(() => document.querySelector('#toc a.active')?.textContent === 'Part 2500'), { what: 'entry 2500 active' });

  // The keys move the document, and the column keeps the active entry in view.
  await key(d, 'End');
  await waitFor(() => drv.eval((n) => scrollY >= document.documentElement.scrollHeight - innerHeight - 1
    && Number(document.querySelector('#toc a.active')?.textContent.slice(5)) > n - 40, COUNT), { timeout: 30000, what: 'the end, its entry active' });
  await waitFor(() => drv.eval(entryInColumn, '#toc a.active'), { what: 'the active entry in the column\'s view' });
  await key(d, 'Home');
  await waitFor(() => drv.eval(() => scrollY === 0 && document.querySelector('#toc').scrollTop === 0), { what: 'the top, and the column at its start' });
});
