#!/usr/bin/python3
"""Where the time goes from the exec to the first document frame: one cold start
of our reader with its start-up milestones switched on (TALLOWEN_TRACE for the
host, the page's console for the page), the web and network processes seen
appearing, and the window seen mapped; printed in order, in ms from the exec.

  bench/open/timeline.py [KILOBYTES=20] [RUNS=1]

With more than one run it prints each event's median instead.
"""
import json
import os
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
            if name.startswith(HELPERS) and name not in seen:
                seen[name] = time.time() * 1000
        time.sleep(0.003)


def one(doc):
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
        page = None
        while page is None and time.time() < deadline:
            out.seek(0)
            for line in out.read().decode(errors='replace').splitlines():
                if '[timeline] ' in line:
                    page = json.loads(line.split('[timeline] ', 1)[1])
            time.sleep(0.05)
        stop.set()
        watcher.join()
        out.seek(0)
        for line in out.read().decode(errors='replace').splitlines():
            if line.startswith('[trace] '):
                name, ms = line[8:].rsplit(' ', 1)
                events[f'host: {name}'] = float(ms)
        for name, ms in helpers.items():
            events[f'{name} spawned'] = ms
        for name, ms in page or []:
            events[f'page: {name}'] = ms
        stop_group(proc)
        return {k: v - exec_ms for k, v in events.items()}
    finally:
        s.close()


def main():
    kb = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    with tempfile.TemporaryDirectory() as d:
        doc = os.path.join(d, f'readme-{kb}k.md')
        subprocess.run(['node', os.path.join(ROOT, 'bench', 'open', 'make-doc.mjs'), doc, str(kb)], check=True)
        all_runs = [one(doc) for _ in range(runs)]
        for events in all_runs if runs == 1 else []:
            print(f'\n{kb} KB, ms from exec')
            for name, ms in sorted(events.items(), key=lambda kv: kv[1]):
                print(f'{ms:8.0f}  {name}')
        if runs > 1:
            print(f'\n{kb} KB, medians of {runs} runs, ms from exec (events seen in every run)')
            names = set.intersection(*(set(e) for e in all_runs))
            medians = {n: statistics.median(e[n] for e in all_runs) for n in names}
            for name, ms in sorted(medians.items(), key=lambda kv: kv[1]):
                print(f'{ms:8.0f}  {name}')


if __name__ == '__main__':
    main()
