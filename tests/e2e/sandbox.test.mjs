// The web process, which parses and lays out the document, runs inside
// bubblewrap: it cannot see the user's files or reach the network, and the
// page still gets its document, its images beside the document and its
// features. Where the sandbox cannot start, the program runs without it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, chmod } from 'node:fs/promises';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';
import { programUnder, webProcesses } from './procs.mjs';

async function sampleFiles() {
  return {
    'sample.md': await readFile(join(ROOT, 'docs', 'sample.md'), 'utf8'),
    'sample-image.png': await readFile(join(ROOT, 'docs', 'sample-image.png')),
  };
}

// Interfaces other than loopback that a process's network namespace has.
function outsideInterfaces(pid) {
  return readFileSync(`/proc/${pid}/net/dev`, 'utf8').split('\n').slice(2)
    .map((line) => line.split(':')[0].trim()).filter((name) => name && name !== 'lo');
}

test('with a document open, the web process runs under bwrap and sees neither the files nor the network', async (t) => {
  const d = await desktop(t, { files: { ...(await sampleFiles()), 'home/private.md': '# mine\n', 'home/.config/private.conf': 'secret\n' } });
  const drv = await d.driver([d.path('sample.md')]);
  await d.waitForTitle('sample.md' + TITLE_SUFFIX);
  // The document came through the shared-memory route and its image through read_asset.
  await waitFor(() => drv.eval(() => {
    const img = document.querySelector('#doc img');
    return document.querySelector('#meta').textContent !== '' && img && img.src.startsWith('data:image/png') &&
      img.complete && img.naturalWidth > 0 && document.querySelectorAll('#doc .mermaid svg').length > 0;
  }), { what: 'the sample with its image and diagram' });

  const program = programUnder(drv.proc.pid);
  assert.ok(program, 'the program runs under the WebDriver');
  const web = webProcesses(program);
  assert.ok(web.length > 0, 'the program has a web process');
  // The engine lets it see the system read-only and its own cache and data
  // folders; the document, the user's files and settings stay out of sight.
  const hidden = [d.path('sample.md'), d.path('home/private.md'), d.path('home/.config/private.conf')];
  for (const file of hidden) assert.ok(existsSync(file), file);
  for (const { pid, parent } of web) {
    assert.equal(parent, 'bwrap', `web process ${pid}`);
    for (const file of hidden) assert.equal(existsSync(join(`/proc/${pid}/root`, file)), false, `${file} is out of its sight`);
    assert.deepEqual(outsideInterfaces(pid), [], 'no network but loopback');
  }
});

test('where the sandbox cannot start, the program says so once and shows the document without it', async (t) => {
  const d = await desktop(t, { files: await sampleFiles() });
  // What bwrap answers on a kernel without unprivileged user namespaces.
  const bwrap = await d.write('bwrap', '#!/bin/sh\necho "bwrap: No permissions to creating new namespace" >&2\nexit 1\n');
  await chmod(bwrap, 0o755);
  const app = d.launch([d.path('sample.md')], { env: { TALLOWEN_BWRAP: bwrap } });
  await d.waitForTitle('sample.md' + TITLE_SUFFIX);
  const web = await waitFor(() => { const w = webProcesses(app.pid); return w.length > 0 && w; }, { what: 'a web process' });
  for (const { parent } of web) assert.equal(parent, 'tallowenmd-gui');
  const lines = app.output.split('\n').filter((line) => line.startsWith('[sandbox]'));
  assert.equal(lines.length, 1, app.output);
  assert.match(lines[0], /without its sandbox: bwrap: No permissions/);
});
