// The web process, which parses and lays out the document, runs inside
// bubblewrap: it cannot see the user's files or reach the network, and the
// page still gets its document, its images beside the document and its
// features. Where the sandbox cannot start, the program runs without it.
// Of the user's cache folder it sees only the program's own, and it holds no
// capability but the two bwrap needs when the program runs as root.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, chmod, readdir } from 'node:fs/promises';
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, BIN, TITLE_SUFFIX } from './harness.mjs';
import { programUnder, webProcesses } from './procs.mjs';

const CAP_NET_ADMIN = 12n;
const CAP_SYS_ADMIN = 21n;
// What bwrap, started by root, needs to build the sandbox, and so hands on.
const ROOT_KEEPS = (1n << CAP_NET_ADMIN) | (1n << CAP_SYS_ADMIN);
const OTHER_CACHE = 'home/.cache/other-program/token';

function privateFiles() {
  return { 'home/private.md': '# mine\n', 'home/.config/private.conf': 'secret\n', [OTHER_CACHE]: 'token\n' };
}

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

function statusField(file, name) {
  return readFileSync(file, 'utf8').match(new RegExp(`^${name}:\\s*(.*)$`, 'm'))[1];
}

// The mount points of a process inside the folder (the folder itself too).
function mountsWithin(pid, folder) {
  return readFileSync(`/proc/${pid}/mountinfo`, 'utf8').split('\n').filter(Boolean)
    .map((line) => line.split(' ')[4].replace(/\\(\d{3})/g, (_, o) => String.fromCharCode(parseInt(o, 8))))
    .filter((point) => point === folder || point.startsWith(folder + '/'));
}

// Each thread's effective and permitted capabilities, by thread name.
async function threadCapabilities(pid) {
  const out = [];
  for (const tid of await readdir(`/proc/${pid}/task`)) {
    try {
      const status = `/proc/${pid}/task/${tid}/status`;
      out.push({ thread: readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim(),
        eff: BigInt('0x' + statusField(status, 'CapEff')), prm: BigInt('0x' + statusField(status, 'CapPrm')) });
    } catch { /* the thread ended */ }
  }
  return out;
}

// The checks every sandboxed web process of the program must pass, whoever runs it.
async function assertConfined(d, web, uid) {
  const hidden = [d.path('sample.md'), d.path('home/private.md'), d.path('home/.config/private.conf'), d.path(OTHER_CACHE)];
  for (const file of hidden) assert.ok(existsSync(file), file);
  const cache = d.env.XDG_CACHE_HOME;
  const allowed = uid === 0 ? ROOT_KEEPS : 0n;
  for (const { pid, parent } of web) {
    assert.equal(parent, 'bwrap', `web process ${pid}`);
    assert.equal(Number(statusField(`/proc/${pid}/status`, 'Uid').split(/\s+/)[0]), uid);
    for (const file of hidden) assert.equal(existsSync(join(`/proc/${pid}/root`, file)), false, `${file} is out of its sight`);
    assert.deepEqual(outsideInterfaces(pid), [], 'no network but loopback');
    // Of the user's cache folder only the program's own is mounted.
    assert.deepEqual(mountsWithin(pid, cache), [join(cache, 'tallowenmd')]);
    assert.equal(statusField(`/proc/${pid}/status`, 'NoNewPrivs'), '1', 'no exec gains what the process lacks');
    for (const { thread, eff, prm } of await threadCapabilities(pid)) {
      assert.equal((eff | prm) & ~allowed, 0n, `thread ${thread} of web process ${pid}: capabilities ${(eff | prm).toString(16)}`);
    }
  }
}

test('with a document open, the web process runs under bwrap and sees neither the files nor the network', async (t) => {
  const d = await desktop(t, { files: { ...(await sampleFiles()), ...privateFiles() } });
  const drv = await d.driver([d.path('sample.md')]);
  await d.waitForTitle('sample.md' + TITLE_SUFFIX);
  // The document came through the shared-memory route and its image through read_asset.
  await waitFor(() => drv.eval(() => {
    const img = document.querySelector('#doc img');
    return document.querySelector('#meta').textContent !== '' && img && img.src.startsWith('data:image/png') &&
      img.complete && img.naturalWidth > 0 && [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length > 0;
  }), { what: 'the sample with its image and diagram' });

  const program = programUnder(drv.proc.pid);
  assert.ok(program, 'the program runs under the WebDriver');
  const web = webProcesses(program);
  assert.ok(web.length > 0, 'the program has a web process');
  // The engine lets it see the system read-only and its own cache and data
  // folders; the document, the user's files and settings stay out of sight.
  await assertConfined(d, web, process.getuid());
});

// The user an ordinary session runs as (nobody) where this test runs as root,
// or why this machine cannot play one.
function ordinaryUser() {
  if (process.getuid() !== 0) return { skip: 'this test runs as an ordinary user already: the test above checks it' };
  const as = ['--reuid=65534', '--regid=65534', '--clear-groups', '--'];
  const probe = spawnSync('setpriv', [...as, '/usr/bin/bwrap',
    '--ro-bind', '/', '/', '--unshare-pid', '--unshare-net', '--', '/bin/true'], { encoding: 'utf8' });
  if (probe.error) return { skip: `cannot become an ordinary user: ${probe.error.message}` };
  if (probe.status !== 0) return { skip: `bwrap cannot build a sandbox for the user nobody here: ${probe.stderr.trim()}` };
  const reach = spawnSync('setpriv', [...as, 'test', '-x', BIN]);
  if (reach.status !== 0) return { skip: `the user nobody cannot run ${BIN}` };
  return { uid: 65534 };
}

test('run by an ordinary user, the web process has no capability and sees only the program\'s cache', async (t) => {
  const user = ordinaryUser();
  if (user.skip) { t.skip(user.skip); return; }
  const d = await desktop(t, { files: { ...(await sampleFiles()), ...privateFiles() } });
  execFileSync('chown', ['-R', `${user.uid}:${user.uid}`, d.dir]);
  const session = d.start('setpriv', [`--reuid=${user.uid}`, `--regid=${user.uid}`, '--clear-groups', '--inh-caps=-all',
    '--', 'dbus-run-session', '--', BIN, d.path('sample.md')]);
  await d.waitForTitle('sample.md' + TITLE_SUFFIX);
  const program = await waitFor(() => programUnder(session.pid), { what: 'the program under the session' });
  const web = await waitFor(() => { const w = webProcesses(program); return w.length > 0 && w; }, { what: 'a web process' });
  await assertConfined(d, web, user.uid);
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
