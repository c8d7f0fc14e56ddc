#!/usr/bin/python3
"""Where the time goes from the exec to the first document frame: one cold start
of our reader with its start-up milestones switched on (TALLOWEN_TRACE for the
host, the page's console for the page), the web and network processes seen
appearing, and the window seen mapped; printed in order, in ms from the exec.

  bench/open/timeline.py [KILOBYTES=20] [RUNS=1] [--later[=N]] [--settle=S]

With more than one run it prints each event's median instead. With --later it
times a later launch instead: a second document handed to the running program
while it shows the first, from that launch's exec; with --later=N the Nth such
launch, each before it given 5 s. --settle=S waits S seconds (1 by default)
after the first page's first screen before the later launches begin.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import BIN, ROOT, Session, stop_group, tree_pids  # noqa: E402

HELPERS = ('WebKitWebProces', 'WebKitNetworkPr')


def watch_helpers(root_pid, seen, stop):
    while not stop.is_set():
        for pid in tree_pids(root_pid):
            try:
                with open(f'/proc/{pid}/comm') as f:
                    name = f.read().strip()
            except OSError:
                continue
            if name.startswith(HELPERS) and pid not in seen:
                seen[pid] = (name, time.time() * 1000)
        time.sleep(0.003)


def output_lines(out):
    out.seek(0)
    return out.read().decode(errors='replace').splitlines()


def page_timelines(out):
    return [json.loads(line.split('[timeline] ', 1)[1]) for line in output_lines(out) if '[timeline] ' in line]


def wait_for_timelines(out, count, deadline):
    while len(page_timelines(out)) < count and time.time() < deadline:
        time.sleep(0.05)
    timelines = page_timelines(out)
    return timelines[count - 1] if len(timelines) >= count else None


def one(doc, later_doc=None, nth=1, settle=1.0):
    """Events of one cold start, or with later_doc, of the nth later launch
    that opens later_doc while the first start shows doc; in ms from that
    exec. Each launch before the nth is given 5 s to settle."""
    s = Session()
    try:
        env = dict(s.env, TALLOWEN_TRACE='1', TALLOWEN_DEVTOOLS='1')
        events = {}
        out = tempfile.TemporaryFile()
        exec_ms = time.time() * 1000
        proc = subprocess.Popen([BIN, doc], env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        stop = threading.Event()
        helpers = {}
        watcher = threading.Thread(target=watch_helpers, args=(proc.pid, helpers, stop))
        watcher.start()
        deadline = time.time() + 60
        while s.shown_window() is None and time.time() < deadline:
            time.sleep(0.003)
        events['window seen mapped (X)'] = time.time() * 1000
        page = wait_for_timelines(out, 1, deadline)
        if later_doc:
            time.sleep(settle)  # the first page's own work after its first screen
            for _ in range(nth - 1):
                subprocess.run([BIN, later_doc], env=env, stdout=out, stderr=subprocess.STDOUT)
                time.sleep(5)
            known = tuple(s.clients())
            before = len(output_lines(out))
            seen_before = set(helpers)
            events = {}
            exec_ms = time.time() * 1000
            later = subprocess.Popen([BIN, later_doc], env=env, stdout=out, stderr=subprocess.STDOUT,
                                     start_new_session=True)
            ended = threading.Thread(target=lambda: (later.wait(), events.update({'later launch ended': time.time() * 1000})))
            ended.start()
            while s.shown_window(other_than=known) is None and time.time() < deadline:
                time.sleep(0.003)
            events['new window seen mapped (X)'] = time.time() * 1000
            page = wait_for_timelines(out, 1 + nth, deadline)
            ended.join()
            helpers = {pid: v for pid, v in helpers.items() if pid not in seen_before}
            lines = output_lines(out)[before:]
        else:
            lines = output_lines(out)
        stop.set()
        watcher.join()
        for line in lines:
            if line.startswith('[trace] '):
                name, ms = line[8:].rsplit(' ', 1)
                events[f'host: {name}'] = float(ms)
        for name, ms in helpers.values():
            events[f'{name} spawned'] = ms
        for name, ms in page or []:
            events[f'page: {name}'] = ms
        stop_group(proc)
        return {k: v - exec_ms for k, v in events.items()}
    finally:
        s.close()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    settle = next((float(a.split('=')[1]) for a in sys.argv[1:] if a.startswith('--settle=')), 1.0)
    later = next((a for a in sys.argv[1:] if a.startswith('--later')), None)
    nth = int(later.split('=')[1]) if later and '=' in later else 1
    kb = int(args[0]) if args else 20
    runs = int(args[1]) if len(args) > 1 else 1
    what = f'later launch {nth}' if later else 'a cold start'
    with tempfile.TemporaryDirectory() as d:
        doc = os.path.join(d, f'readme-{kb}k.md')
        subprocess.run(['node', os.path.join(ROOT, 'bench', 'open', 'make-doc.mjs'), doc, str(kb)], check=True)
        second = os.path.join(d, f'second-{kb}k.md')
        shutil.copyfile(doc, second)
        all_runs = [one(doc, second if later else None, nth, settle) for _ in range(runs)]
        for events in all_runs if runs == 1 else []:
            print(f'\n{kb} KB, {what}, ms from its exec')
            for name, ms in sorted(events.items(), key=lambda kv: kv[1]):
                print(f'{ms:8.0f}  {name}')
        if runs > 1:
            print(f'\n{kb} KB, {what}, medians of {runs} runs, ms from its exec (events seen in every run)')
            names = set.intersection(*(set(e) for e in all_runs))
            medians = {n: statistics.median(e[n] for e in all_runs) for n in names}
            for name, ms in sorted(medians.items(), key=lambda kv: kv[1]):
                print(f'{ms:8.0f}  {name}')


if __name__ == '__main__':
    main()
