#!/usr/bin/python3
"""Opening a document from the command line, in our reader and in other readers
from Debian, side by side in one run (see README.md beside this file).

Per reader and document, the median of RUNS cold starts, each on its own Xvfb +
openbox + D-Bus session with a fresh HOME, timed from the exec:
  window   the first mapped window of the reader
  stable   the first screen that stays unchanged between two screenshots and
           is (nearly) the settled picture
  settled  the last change before nothing changed for 3 s
  pss      the summed PSS of the reader's process tree once settled
  pagedown the median of several PageDowns down the document, from the key
           to the first changed frame ('pd end': to the last change; see
           pagedown.py)
Screenshots are taken by the X server (XGetImage of the window's area), as fast
as it answers. Every figure is printed with its ratio to the fastest peer.

  bench/open/run.py [--runs N] [--sizes 20,1024] [--readers ours,okular,retext,chromium] [--pagedowns 5] [--shots DIR]
"""
import argparse
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay  # python3-xlib
import numpy

from pagedown import page_downs

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
BIN = os.environ.get('TALLOWEN_BIN', os.path.join(ROOT, 'build', 'release', 'app', 'tallowenmd'))
# With --before BIN, "before" is our reader built from another tree: timed in
# the same run, never a peer.
BEFORE = {'bin': None}
PAGE_DOWNS = {'presses': 5}
QUIET_S = 3.0
SCREEN = (1920, 1080)


def now():
    return time.monotonic()


# ------------------------------------------------------------------ session

class Session:
    """Xvfb, a session bus and openbox, with HOME and XDG folders of its own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix='tl-open-')
        home = os.path.join(self.dir, 'home')
        self.env = {
            'PATH': os.environ['PATH'], 'HOME': home, 'LANG': 'C.UTF-8', 'NO_AT_BRIDGE': '1',
            'XDG_CONFIG_HOME': os.path.join(home, '.config'), 'XDG_DATA_HOME': os.path.join(home, '.local', 'share'),
            'XDG_CACHE_HOME': os.path.join(home, '.cache'), 'XDG_RUNTIME_DIR': os.path.join(self.dir, 'run'),
        }
        # Switches for experiments pass through: TALLOWEN_PAGE_DIR, WEBKIT_*.
        self.env.update({k: v for k, v in os.environ.items() if k.startswith(('TALLOWEN_', 'WEBKIT_'))})
        for key in ('XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_RUNTIME_DIR'):
            os.makedirs(self.env[key], mode=0o700)
        self.procs = []
        r, w = os.pipe()
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(w), '-screen', '0', f'{SCREEN[0]}x{SCREEN[1]}x24',
                                 '-nolisten', 'tcp', '-noreset'], pass_fds=(w,), env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(w)
        self.procs.append(xvfb)
        number = b''
        while not number.endswith(b'\n'):
            number += os.read(r, 16)
        os.close(r)
        self.env['DISPLAY'] = ':' + number.decode().strip()
        bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(bus)
        self.env['DBUS_SESSION_BUS_ADDRESS'] = bus.stdout.readline().decode().strip()
        self.procs.append(subprocess.Popen(['openbox', '--sm-disable'], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, start_new_session=True))
        self.x = xdisplay.Display(self.env['DISPLAY'])
        self.root = self.x.screen().root
        self.atoms = {n: self.x.intern_atom(n) for n in ('_NET_CLIENT_LIST', '_NET_SUPPORTING_WM_CHECK')}
        deadline = now() + 10
        while self.root.get_full_property(self.atoms['_NET_SUPPORTING_WM_CHECK'], X.AnyPropertyType) is None:
            if now() > deadline:
                raise RuntimeError('openbox did not start')
            time.sleep(0.02)

    def clients(self):
        prop = self.root.get_full_property(self.atoms['_NET_CLIENT_LIST'], X.AnyPropertyType)
        return list(prop.value) if prop else []

    def shown_window(self, other_than=()):
        """The largest viewable client window (leaving out other_than), with
        its area in root coordinates."""
        best = None
        for wid in self.clients():
            if wid in other_than:
                continue
            area = self.window_area(wid)
            if area and area[2] >= 200 and area[3] >= 200 and (best is None or area[2] * area[3] > best[1][2] * best[1][3]):
                best = (wid, area)
        return best

    def window_area(self, wid):
        """A viewable window's area in root coordinates, or None."""
        try:
            w = self.x.create_resource_object('window', wid)
            if w.get_attributes().map_state != X.IsViewable:
                return None
            g = w.get_geometry()
            pos = w.translate_coords(self.root, 0, 0)
            return (-pos.x, -pos.y, g.width, g.height)
        except Exception:  # the window went away meanwhile
            return None

    def shot(self, area):
        x, y, w, h = area
        x, y = max(0, x), max(0, y)
        w, h = min(w, SCREEN[0] - x), min(h, SCREEN[1] - y)
        raw = self.root.get_image(x, y, w, h, X.ZPixmap, 0xffffffff).data
        return raw, (w, h)

    def close(self):
        self.x.close()
        for p in reversed(self.procs):
            stop_group(p)
        shutil.rmtree(self.dir, ignore_errors=True)


def stop_group(p):
    try:
        os.killpg(p.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        p.wait(3)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    p.wait()


def tree_pids(root_pid):
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                ppid = int(f.read().rsplit(')', 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def pss_mb(root_pid):
    total = 0
    for pid in tree_pids(root_pid):
        try:
            with open(f'/proc/{pid}/smaps_rollup') as f:
                for line in f:
                    if line.startswith('Pss:'):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total / 1024


# ------------------------------------------------------------------ readers

def reader_command(name, doc, session, later=False):
    if name == 'ours':
        return [BIN, doc]
    if name == 'before':
        return [BEFORE['bin'], doc]
    if name == 'okular':
        return ['okular', doc]
    if name == 'retext':
        return ['retext', '--preview', doc]
    if name == 'chromium':
        page = os.path.join(session.dir, f'bare-{os.path.basename(doc)}.html')
        fragment = page + '.part'
        subprocess.run([BIN, '--dump-html', doc, fragment], check=True, env=session.env)
        with open(fragment, encoding='utf-8') as f, open(page, 'w', encoding='utf-8') as out:
            out.write('<!doctype html><meta charset="utf-8"><title>bare</title>' + f.read())
        args = ['chromium', f'--user-data-dir={os.path.join(session.dir, "chromium")}', '--no-first-run',
                '--no-default-browser-check', '--disable-sync', '--window-size=1100,820', f'file://{page}']
        if later:  # handed to the running browser, like our later launch
            args.insert(1, '--new-window')
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')
        return args
    raise ValueError(name)


# ------------------------------------------------------------------ one start

class Frames:
    """Screenshots of one area, each kept as a hash and a coarse copy."""

    def __init__(self):
        self.times, self.hashes, self.small = [], [], []

    def add(self, t, raw, size):
        self.times.append(t)
        self.hashes.append(hashlib.blake2b(raw, digest_size=16).digest())
        self.small.append(small_copy(raw, size))

    # A change smaller than this share of the window is no change of the
    # screen: an overlay scroll bar fading out, a blinking caret.
    NOISE = 0.001

    def changed_at(self, i):
        return i == 0 or (self.hashes[i] != self.hashes[i - 1]
                          and far_from(self.small[i], self.small[i - 1]) > self.NOISE)


def small_copy(raw, size):
    pixels = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(size[1], size[0], 4)
    return pixels[::4, ::4, :3].copy()


def far_from(a, b):
    if a.shape != b.shape:
        return 1.0
    return float(numpy.mean(numpy.any(a != b, axis=2)))


def uniform(a):
    # Channel by channel: a tinted background has channels of unlike values.
    return float(numpy.max(numpy.std(a.reshape(-1, a.shape[-1]), axis=0))) < 1.0


def watch(s, wid, area, t0, timeout, shots=None, empty=None):
    """Screenshots of one window until nothing changed for QUIET_S: when it
    first showed its settled picture, its last change and that picture.
    With empty, the reader's picture of an empty file, quiet counts only once
    the window shows something else: a reader still converting the document
    behind its empty view is not done."""
    frames = Frames()
    last_change = now()
    # A window that still shows only its background is waiting for its
    # first paint, however long it stays that way: quiet counts from the
    # first real change to a picture with something on it (a speck of a
    # few pixels on the background is no paint).
    drawn = False
    while (not drawn or now() - last_change < QUIET_S) and now() - t0 < timeout:
        again = s.window_area(wid)
        if again:
            area = again
        raw, size = s.shot(area)
        t = now() - t0
        frames.add(t, raw, size)
        if not drawn and frames.changed_at(len(frames.hashes) - 1) and not uniform(frames.small[-1]) \
                and (empty is None or far_from(frames.small[-1], empty) > RENDERED_MIN):
            drawn, last_change = True, now()
        if frames.changed_at(len(frames.hashes) - 1):
            last_change = now()
            if shots:
                save_png(shots[0], f'{shots[1]}-{t:06.3f}s.png', raw, size)
    final = frames.small[-1]
    settled_i = max(i for i in range(len(frames.hashes)) if frames.changed_at(i))
    stable_t = frames.times[settled_i]
    for i in range(len(frames.hashes) - 1):
        if not frames.changed_at(i + 1) and not uniform(frames.small[i]) \
                and far_from(frames.small[i], final) < 0.02:
            stable_t = frames.times[i]
            break
    return {'stable': stable_t, 'settled': frames.times[settled_i], 'final': final, 'area': area}


def wait_for_window(s, t0, timeout, other_than=()):
    while True:
        shown = s.shown_window(other_than)
        if shown is not None:
            return shown
        if now() - t0 > timeout:
            raise RuntimeError('no window')
        time.sleep(0.005)


def one_start(reader, doc, size_kb, shots_dir=None, timeout=120, warm_doc=None, keys=True, empty=None):
    """One cold start; with warm_doc, then a later launch of the same reader
    on warm_doc while the first still shows its document."""
    s = Session()
    try:
        t0 = now()
        proc = subprocess.Popen(reader_command(reader, doc, s), env=s.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        t0 = now() if reader != 'chromium' else t0
        wid, area = wait_for_window(s, t0, timeout)
        window_t = now() - t0
        seen = watch(s, wid, area, t0, timeout, shots_dir and (shots_dir, f'{reader}-{size_kb}k'), empty)
        pss = pss_mb(proc.pid)
        out = {'window': window_t, 'stable': seen['stable'], 'settled': seen['settled'], 'pss': pss,
               'final': seen['final']}
        if keys:
            out.update(page_down_figures(s, wid, seen['area']))
        if warm_doc:
            out.update(later_launch(s, reader, warm_doc, wid, timeout, empty))
            # The second later launch: ours has made its next window ready by
            # now (3 s after the first document window) and loaded its page.
            time.sleep(3)
            known = tuple(s.clients())
            # A third file: a reader may answer the same file again by showing
            # the tab it opened before.
            third = warm_doc.replace('second-', 'third-')
            second = later_launch(s, reader, third, known, timeout, empty)
            out.update({'warm2 stable': second['warm stable'], 'warm2 final': second['warm final']})
        stop_group(proc)
        return out
    finally:
        s.close()


def later_launch(s, reader, doc, known, timeout, empty=None):
    """A second document opened the way a user opens one while the reader
    runs: the same command again. Timed from its exec to the settled picture
    of the window that shows it: a new one, or the first window when the
    reader opens it there (ReText, in a tab)."""
    known = known if isinstance(known, tuple) else (known,)
    first_wid = known[0]
    command = reader_command(reader, doc, s, later=True)
    first_area = s.window_area(first_wid)
    before = small_copy(*s.shot(first_area)) if first_area else None
    t0 = now()
    later = subprocess.Popen(command, env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    t0 = now() if reader != 'chromium' else t0
    try:
        while True:
            shown = s.shown_window(other_than=known)
            if shown:
                wid, area = shown
                break
            area = s.window_area(first_wid)
            # A caret blinking in the first window is no document shown there.
            if area and before is not None and far_from(small_copy(*s.shot(area)), before) > Frames.NOISE:
                wid = first_wid
                break
            if now() - t0 > timeout:
                raise RuntimeError('the later launch showed nothing')
            time.sleep(0.005)
        window_t = now() - t0
        seen = watch(s, wid, area, t0, timeout, empty=empty)
        return {'warm window': window_t, 'warm stable': seen['stable'], 'warm final': seen['final']}
    finally:
        stop_group(later)


def page_down_figures(s, wid, area):
    """The medians of PAGE_DOWNS['presses'] PageDowns (see pagedown.py)."""
    def picture():
        again = s.window_area(wid)
        return small_copy(*s.shot(again or area))
    # More than a scroll bar (about 1 % of the window) appearing or fading.
    presses = page_downs(s, wid, area, PAGE_DOWNS['presses'], picture, lambda a, b: far_from(a, b) > 0.02)
    return {'pagedown': median_of(first for first, _ in presses if first is not None),
            'pd end': median_of(end for _, end in presses if end is not None)}


def save_png(folder, name, raw, size):
    from PIL import Image  # python3-pil
    os.makedirs(folder, exist_ok=True)
    Image.frombuffer('RGBX', size, raw, 'raw', 'BGRX', 0, 1).convert('RGB').save(os.path.join(folder, name))


# ------------------------------------------------------------------ the run

FIGURES = [('window', 's'), ('stable', 's'), ('settled', 's'), ('pss', 'MB'), ('pagedown', 's'),
           ('pd end', 's'), ('warm', 's'), ('warm2', 's')]

# A reader's settled picture shows the document when it differs from the same
# reader's picture of an empty file in more than this share of its pixels: a
# reader without a back-end for Markdown shows the same blank page for both.
RENDERED_MIN = 0.03


def shows_document(final, empty):
    return final is not None and not uniform(final) and far_from(final, empty) > RENDERED_MIN


def empty_pictures(readers, folder):
    empty = os.path.join(folder, 'empty.md')
    open(empty, 'w').close()
    pictures = {}
    for r in readers:
        try:
            pictures[r] = one_start(r, empty, 0, keys=False)['final']
        except Exception as e:
            print(f'  {r} on an empty file: {e}', file=sys.stderr)
    return pictures


def judged(reader, kb, run, empty):
    """The run's figures, or None when its picture is not the document. A
    later launch that did not draw its document loses only its own figure."""
    if reader not in empty or not shows_document(run['final'], empty[reader]):
        return None
    figures = {k: run.get(k, float('nan')) for k, _ in FIGURES}
    for name in ('warm', 'warm2'):
        figures[name] = run.get(f'{name} stable', float('nan'))
        if f'{name} final' in run and not shows_document(run[f'{name} final'], empty[reader]):
            print(f'  {reader} {kb} KB: a later launch ({name}) did not draw its document', file=sys.stderr)
            figures[name] = float('nan')
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--sizes', default='20,1024,10240', help='documents, in KB')
    ap.add_argument('--readers', default='ours,okular,retext,chromium')
    ap.add_argument('--warm-up-to', type=int, default=1024,
                    help='time a later launch for documents up to this size (KB)')
    ap.add_argument('--before', help='also time this build of our reader, as "before"')
    ap.add_argument('--shots', help='save every changed frame of each first window as PNG here')
    ap.add_argument('--pagedowns', type=int, default=5, help='PageDowns per start, one after another')
    a = ap.parse_args()
    PAGE_DOWNS['presses'] = a.pagedowns
    readers = a.readers.split(',')
    if a.before:
        BEFORE['bin'] = a.before
        readers.insert(readers.index('ours') + 1 if 'ours' in readers else 0, 'before')
    docs = tempfile.mkdtemp(prefix='tl-open-docs-')
    try:
        empty = empty_pictures(readers, docs)
        for kb in (int(k) for k in a.sizes.split(',')):
            doc = os.path.join(docs, f'readme-{kb}k.md')
            subprocess.run(['node', os.path.join(ROOT, 'bench', 'open', 'make-doc.mjs'), doc, str(kb)], check=True)
            second = None
            if kb <= a.warm_up_to:
                second = os.path.join(docs, f'second-{kb}k.md')
                shutil.copyfile(doc, second)
                shutil.copyfile(doc, os.path.join(docs, f'third-{kb}k.md'))
            # Run by run, each reader in turn: on a shared machine the load
            # changes over minutes, and so it falls on every reader alike.
            runs = {r: [] for r in readers}
            left_out = set()
            for n in range(a.runs):
                for r in readers:
                    if r in left_out:
                        continue
                    shots = os.path.join(a.shots, f'run{n}') if a.shots else None
                    try:
                        run = one_start(r, doc, kb, shots, warm_doc=second, empty=empty.get(r))
                        figures = judged(r, kb, run, empty)
                        if figures is None:
                            raise RuntimeError('its picture is not the document; not counted')
                    except Exception as e:  # a reader that cannot open it is reported, not fatal
                        print(f'  {r} {kb} KB run {n}: {e}', file=sys.stderr)
                        if n == 0:  # the same again would only wait as long again
                            left_out.add(r)
                        continue
                    runs[r].append(figures)
            results = {}
            for r in readers:
                if runs[r]:
                    results[r] = {k: median_of(run[k] for run in runs[r]) for k, _ in FIGURES}
                    print(f'  {r} {kb} KB: ' + ', '.join(f'{run["stable"]:.2f}' for run in runs[r]) + ' s stable; '
                          + ', '.join(f'{run["warm"]:.2f}/{run["warm2"]:.2f}' for run in runs[r])
                          + ' s later launches', file=sys.stderr)
                else:
                    print(f'  {r} {kb} KB: no run showed the document; left out', file=sys.stderr)
            report(kb, results)
    finally:
        shutil.rmtree(docs, ignore_errors=True)


def median_of(values):
    known = [v for v in values if v == v]
    return statistics.median(known) if known else float('nan')


def report(kb, results):
    # Only readers that showed the document are here (see judged()).
    peers = {r: v for r, v in results.items() if r not in ('ours', 'before')}
    print(f'\n{kb} KB document (medians; ratios to the best peer that showed the document)')
    print(f'{"reader":10}' + ''.join(f'{name + " (" + unit + ")":>18}' for name, unit in FIGURES))
    for r, v in results.items():
        cells = []
        for name, _ in FIGURES:
            best = min((p[name] for p in peers.values() if p[name] == p[name]), default=None)
            ratio = f' {v[name] / best:4.2f}x' if best and v[name] == v[name] else ''
            cells.append(f'{v[name]:>11.2f}{ratio:>7}' if name == 'pss' else f'{v[name]:>11.3f}{ratio:>7}')
        print(f'{r:10}' + ''.join(f'{c:>18}' for c in cells))
    sys.stdout.flush()


if __name__ == '__main__':
    main()
