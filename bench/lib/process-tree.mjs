// What the benchmarks of the real program measure of its processes: the PSS
// of a process and all its descendants (program, web, network and sandbox
// processes), and a stand-in for node:test's context for the e2e harness.
import { readFileSync, readdirSync } from 'node:fs';

export function treePss(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch { /* gone */ }
  }
  const byName = {};
  let total = 0;
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    queue.push(...(children.get(pid) || []));
    try {
      const bytes = 1024 * Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      byName[name] = (byName[name] || 0) + bytes;
      total += bytes;
    } catch { /* gone */ }
  }
  return { total, byName };
}

// A stand-in for node:test's context: the harness registers its teardown here.
export function context(name) {
  const after = [];
  return { name, after: (fn) => after.push(fn), done: async () => { for (const fn of after.reverse()) await fn(); } };
}
