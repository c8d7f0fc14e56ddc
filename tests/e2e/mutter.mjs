// The second session kind, for what differs on GNOME: its compositor, mutter,
// run headless as a Wayland display server on one 1920×1080 virtual monitor,
// with its own D-Bus session and XDG_RUNTIME_DIR. With XWayland (as GNOME
// starts it) X clients and tools reach it through XWayland's display, which
// mutter names in its log and guards with an auth file in the runtime folder;
// without XWayland only Wayland clients can connect.
//
// The environment is what a GNOME session hands a program: WAYLAND_DISPLAY,
// and DISPLAY/XAUTHORITY with XWayland; no GDK_BACKEND, so the program picks
// its toolkit backend itself.
import { spawn } from 'node:child_process';
import { mkdir, chmod, stat, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { sessionFolders, startSessionBus, openSession, waitFor } from './harness.mjs';

export const SCREEN = { x: 0, y: 0, width: 1920, height: 1080 };
const WAYLAND_NAME = 'tl-wayland';
const X11_SOCKETS = '/tmp/.X11-unix';

// XWayland's sockets live in /tmp/.X11-unix, which a booted system makes
// world-writable and sticky. A container may have none; mutter then makes it
// itself under the usual umask and refuses the result as "not writable".
async function ensureX11SocketFolder() {
  await mkdir(X11_SOCKETS, { recursive: true });
  const { mode, uid } = await stat(X11_SOCKETS);
  if ((mode & 0o1777) !== 0o1777 && uid === process.getuid()) await chmod(X11_SOCKETS, 0o1777);
}

// Starts mutter for one test and registers its teardown with t.after().
//   xwayland: start XWayland beside it (default), or run Wayland-only
//   files, state: as for desktop()
export async function mutterDesktop(t, { xwayland = true, files = {}, state } = {}) {
  if (xwayland) await ensureX11SocketFolder();
  const { dir, base } = await sessionFolders();
  const runtime = base.XDG_RUNTIME_DIR;
  const bus = await startSessionBus(base);
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_SESSION_TYPE: 'wayland' };

  const args = ['--wayland', '--headless', '--virtual-monitor', `${SCREEN.width}x${SCREEN.height}`,
    '--wayland-display', WAYLAND_NAME, '--sm-disable'];
  if (!xwayland) args.push('--no-x11');
  const mutter = spawn('mutter', args, { env, cwd: dir, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const log = { name: 'mutter', output: '' };
  mutter.stdout.on('data', (d) => { log.output += d; });
  mutter.stderr.on('data', (d) => { log.output += d; });
  let ended = false;
  mutter.on('exit', () => { ended = true; });
  mutter.on('error', (e) => { ended = true; log.output += `${e.message}\n`; });

  // The teardown is in place before anything can fail; the session's
  // environment is filled in as mutter announces its displays.
  const session = await openSession(t, dir, env, [mutter, bus.child], { files, state, logs: [log] });
  const inLog = async (pattern, what) => waitFor(() => {
    if (ended) throw new Error(`mutter ended:\n${log.output}`);
    return pattern.exec(log.output);
  }, { timeout: 20000, what: `${what} in mutter's log (kept with the test's artifacts)` });

  await inLog(new RegExp(`Using Wayland display name '${WAYLAND_NAME}'`), 'the Wayland display');
  env.WAYLAND_DISPLAY = WAYLAND_NAME;
  if (!xwayland) return session;

  env.DISPLAY = (await inLog(/Using public X11 display (:\d+)/, "XWayland's display"))[1];
  const auth = await waitFor(async () => (await readdir(runtime)).find((f) => f.startsWith('.mutter-Xwaylandauth.')),
    { what: "XWayland's auth file" });
  env.XAUTHORITY = join(runtime, auth);
  await waitFor(async () => (await session.x('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { allowFail: true })).stdout.includes('window id'),
    { what: 'mutter to manage the X screen' });
  return session;
}

// The window's frame as the user sees it, in screen pixels: a server-side
// frame around the client as mutter announces it (_NET_FRAME_EXTENTS), or, for
// a client-side decorated window, the X window without the margins GTK draws
// its shadow in (_GTK_FRAME_EXTENTS).
export async function visibleFrame(d, id) {
  const info = (await d.x('xwininfo', ['-id', id])).stdout;
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  const x = num('Absolute upper-left X');
  const y = num('Absolute upper-left Y');
  const width = num('Width');
  const height = num('Height');
  const shadow = await extents(d, id, '_GTK_FRAME_EXTENTS');
  if (shadow) {
    const [left, right, top, bottom] = shadow;
    return { x: x + left, y: y + top, width: width - left - right, height: height - top - bottom };
  }
  const [left, right, top, bottom] = (await extents(d, id, '_NET_FRAME_EXTENTS')) || [0, 0, 0, 0];
  return { x: x - left, y: y - top, width: width + left + right, height: height + top + bottom };
}

async function extents(d, id, property) {
  const r = await d.x('xprop', ['-id', id, property], { allowFail: true });
  const m = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(r.stdout);
  return m ? m.slice(1).map(Number) : null;
}
