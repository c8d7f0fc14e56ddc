// One image named by many links is read once and shown from one copy: forty
// links to one 30 MB file took the program and its web process past 3 GB
// (every link's answer travelled whole through both processes, and every
// image element and every load the engine reported carried a 40 MB data
// address), and the page never showed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { symlink, utimes } from 'node:fs/promises';
import { desktop, waitFor, TITLE_SUFFIX } from './harness.mjs';
import { programUnder } from './procs.mjs';
import { treePss } from '../../bench/lib/process-tree.mjs';

// One transparent pixel; what follows its end is not drawn.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
const LINKS = 40;
// Ten times the file, which the old way passed eighty times over.
const MEMORY_BOUND = 1.5 * 2 ** 30;

test('forty links to one 30 MB image show it forty times from one copy, within a bounded memory', async (t) => {
  const d = await desktop(t, {
    files: {
      'doc.md': Array.from({ length: LINKS }, (_, i) => `![i${i}](i${i}.png)\n`).join(''),
      'big.png': Buffer.concat([PIXEL, Buffer.alloc(30 * 1000 * 1000)]),
    },
  });
  // Written a while ago, as a reader's images are: one written a moment ago may
  // change again without its last-write time moving, and is read for every link.
  const longAgo = new Date(Date.now() - 3600 * 1000);
  await utimes(d.path('big.png'), longAgo, longAgo);
  for (let i = 0; i < LINKS; i++) await symlink(d.path('big.png'), d.path(`i${i}.png`));
  const drv = await d.driver([d.path('doc.md')]);
  let peak = 0;
  const sampler = setInterval(() => {
    const program = programUnder(drv.proc.pid);
    if (program) peak = Math.max(peak, treePss(program).total);
  }, 100);
  t.after(() => clearInterval(sampler));
  await d.waitForTitle('doc.md' + TITLE_SUFFIX);
  const srcs = await waitFor(() => drv.eval(() => {
    const imgs = [...document.querySelectorAll('#doc img')];
    return imgs.length === 40 && imgs.every((img) => img.complete && img.naturalWidth === 1) && imgs.map((img) => img.src);
  }), { what: 'all forty images drawn' });
  assert.equal(new Set(srcs).size, 1, 'one address for all forty');
  assert.match(srcs[0], /^blob:/);
  assert.ok(peak < MEMORY_BOUND, `peak PSS of all processes ${(peak / 2 ** 30).toFixed(2)} GiB`);
});
