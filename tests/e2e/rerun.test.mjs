// Running the README's commands again with nothing changed does no work
// beyond a check: the page libraries are not copied again, so the page is not
// bundled again and the program not relinked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from './harness.mjs';

const run = promisify(execFile);
const vendor = join(ROOT, 'src', 'vendor');
// Every entry's change time, folders included (a folder made anew changes too).
function stamps(dir = vendor) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return [[path, statSync(path).ctimeMs], ...(entry.isDirectory() ? stamps(path) : [])];
  });
}

// scripts/test.d/40-e2e has built the release program just before.
test('fetching the page libraries and building again with nothing changed do nothing', async () => {
  const before = stamps();
  const fetched = await run(join(ROOT, 'scripts', 'fetch-vendor'), [], { cwd: ROOT });
  assert.equal(fetched.stdout, '', 'no copy made');
  assert.deepEqual(stamps(), before, 'src/vendor/ untouched');
  const built = await run('cmake', ['--build', '--preset', 'release', '--target', 'tallowenmd'], { cwd: ROOT });
  assert.match(built.stdout, /no work to do/, built.stdout);
});
