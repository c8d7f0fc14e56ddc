// The program's processes as the kernel sees them, read from /proc: which of
// them are web processes, and what each one's parent is.
import { existsSync, readdirSync, readFileSync, readlinkSync, realpathSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { BIN } from './harness.mjs';

// pid → {ppid, comm} for every process now running.
export function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // comm may hold spaces and parentheses: it ends at the last ')'.
      const close = stat.lastIndexOf(')');
      const comm = stat.slice(stat.indexOf('(') + 1, close);
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      table.set(Number(name), { ppid, comm });
    } catch { /* ended while we looked */ }
  }
  return table;
}

export function descendants(table, root) {
  const found = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    for (const [child, p] of table) if (p.ppid === pid) { found.push(child); queue.push(child); }
  }
  return found;
}

function exeOf(pid) {
  try { return readlinkSync(`/proc/${pid}/exe`); } catch { return ''; }
}

// The program's own pid among the processes below root (a WebDriver, say):
// the launcher BIN has become the program beside it (or, for a build of
// another layout, is the program itself).
export function programUnder(root) {
  const bins = [join(dirname(BIN), 'tallowenmd-gui'), BIN].filter((f) => existsSync(f)).map((f) => realpathSync(f));
  const table = processTable();
  return [root, ...descendants(table, root)].find((pid) => bins.includes(exeOf(pid))) ?? null;
}

// The program's web processes, each with its parent's name.
export function webProcesses(program) {
  const table = processTable();
  return descendants(table, program)
    .filter((pid) => table.get(pid).comm.startsWith('WebKitWebProces'))
    .map((pid) => ({ pid, parent: table.get(table.get(pid).ppid)?.comm ?? '' }));
}
