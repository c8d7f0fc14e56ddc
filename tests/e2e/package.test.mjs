// The Debian package as a user gets it: unpacked into a temporary root, the
// program there draws a document with its bytes handed over in shared memory,
// and once its desktop files are installed the desktop opens Markdown with it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { readdirSync, existsSync } from 'node:fs';
import { cp, mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';

const run = promisify(execFile);

// scripts/test.d/40-e2e builds it with scripts/package first.
function packageFile() {
  if (process.env.TALLOWEN_DEB) return process.env.TALLOWEN_DEB;
  const folder = join(ROOT, 'build', 'release', 'package');
  const debs = existsSync(folder) ? readdirSync(folder).filter((f) => f.endsWith('.deb')) : [];
  assert.equal(debs.length, 1, `one package in ${folder} (run scripts/package)`);
  return join(folder, debs[0]);
}

test('the unpacked package draws a document through shared memory, and is the default for Markdown', async (t) => {
  const deb = packageFile();
  const d = await desktop(t, { files: { 'a.md': '# Packaged\n\n```\nfirst line\nsecond line\n```\n' } });
  const root = d.path('root');
  await run('dpkg-deb', ['-x', deb, root]);

  const drv = await d.driver([d.path('a.md')], { bin: join(root, 'usr', 'bin', 'tallowenmd') });
  await d.waitForTitle('a.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelectorAll('#doc .codeblock .gutter .ln').length === 2),
    { what: 'the code block with its line numbers' });
  const length = await drv.eval((path) => window.__HOST__.invoke('read_md', { path }).then((b) => b.length), d.path('a.md'));
  assert.equal(length, Buffer.byteLength('# Packaged\n\n```\nfirst line\nsecond line\n```\n'));
  // The scheme fallback announces itself; the installed web process part
  // must have been found and used.
  assert.doesNotMatch(drv.proc.output, /web process part not found|shared memory unavailable/);

  // Installed into a data folder of its own, the only one the query sees.
  const data = d.path('xdg-data');
  await mkdir(data, { recursive: true });
  await cp(join(root, 'usr', 'share'), data, { recursive: true });
  await run('update-mime-database', [join(data, 'mime')]);
  await run('update-desktop-database', [join(data, 'applications')]);
  const env = { ...d.env, XDG_DATA_HOME: data, XDG_DATA_DIRS: data, XDG_CURRENT_DESKTOP: '' };
  const { stdout } = await run('xdg-mime', ['query', 'default', 'text/markdown'], { env });
  assert.equal(stdout.trim(), 'md.tallowen.reader.desktop');
  // The package's MIME type gives the file names the type.
  const globs = await readFile(join(data, 'mime', 'globs2'), 'utf8');
  for (const ext of ['md', 'markdown', 'mdown']) assert.match(globs, new RegExp(`:text/markdown:\\*\\.${ext}$`, 'm'));
});

// What Debian would say of the package: no error and no warning from lintian,
// with a machine-readable copyright, a changelog, a manual page and the
// hardened build among what it checks.
test('lintian finds no error and no warning in the package', async () => {
  const deb = packageFile();
  const { stdout } = await run('lintian', ['--fail-on', 'error,warning', '--no-tag-display-limit', deb])
    .catch((e) => assert.fail(`lintian failed:\n${e.stdout}${e.stderr}`));
  assert.doesNotMatch(stdout, /^[EW]: /m, stdout);
  const listing = (await run('dpkg-deb', ['-c', deb])).stdout;
  for (const file of ['usr/share/doc/tallowenmd/copyright', 'usr/share/doc/tallowenmd/changelog.gz', 'usr/share/man/man1/tallowenmd.1.gz']) {
    assert.match(listing, new RegExp(` \\./${file.replace(/\./g, '\\.')}\\n`), file);
  }
});
