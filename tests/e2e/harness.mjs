// End-to-end harness: the real program under its own Xvfb, openbox and D-Bus
// session, with HOME and the XDG folders in a temporary directory, one set per
// test. See README.md in this folder.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, mkdir, rm, writeFile, cp, readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'node:net';

export const ROOT = normalize(join(dirname(fileURLToPath(import.meta.url)), '..', '..'));
export const BIN = process.env.TALLOWEN_BIN || join(ROOT, 'build', 'release', 'app', 'tallowenmd');
export const TITLE_SUFFIX = ' — Tallowen.md';
const ARTIFACTS = join(ROOT, 'tests', 'e2e', '.artifacts');

// ---------------------------------------------------------------- waiting

// Polls check() until it answers something truthy (returned) or the deadline
// passes (throws, naming what was awaited and the last value seen).
export async function waitFor(check, { timeout = 30000, interval = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeout} ms waiting for ${what} (last: ${seen})`);
    }
    await new Promise((ok) => setTimeout(ok, interval));
  }
}

// ---------------------------------------------------------------- processes

function run(cmd, args, env, { allowFail = false } = {}) {
  return new Promise((ok, fail) => {
    execFile(cmd, args, { env, encoding: 'utf8', timeout: 10000 }, (error, stdout, stderr) => {
      if (error && !allowFail) fail(new Error(`${cmd} ${args.join(' ')}: ${error.message}\n${stderr}`));
      else ok({ code: error ? (error.code ?? 1) : 0, stdout, stderr });
    });
  });
}

// A started process in its own process group, its output kept.
class Proc {
  constructor(cmd, args, env, { cwd, name } = {}) {
    this.name = name || cmd;
    this.output = '';
    this.child = spawn(cmd, args, { env, cwd, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    this.child.stdout.on('data', (d) => { this.output += d; });
    this.child.stderr.on('data', (d) => { this.output += d; });
    this.exited = new Promise((ok) => {
      this.child.on('exit', (code, signal) => ok({ code, signal }));
      this.child.on('error', (error) => ok({ code: null, signal: null, error }));
    });
    this.done = false;
    this.exited.then(() => { this.done = true; });
  }
  get pid() { return this.child.pid; }

  // Waits for the exit; throws after the deadline.
  async wait(timeout = 15000) {
    let timer;
    const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(`${this.name} still running after ${timeout} ms\n${this.output}`)), timeout); });
    try { return await Promise.race([this.exited, late]); } finally { clearTimeout(timer); }
  }

  // Ends the whole group (the program's web processes too): TERM, then KILL.
  async stop() {
    if (!this.child.pid) return;
    const signalGroup = (sig) => { try { process.kill(-this.child.pid, sig); } catch { /* gone */ } };
    // Also after the program itself has ended: its web processes may linger.
    signalGroup('SIGTERM');
    const t = setTimeout(() => signalGroup('SIGKILL'), 3000);
    await this.exited;
    clearTimeout(t);
    signalGroup('SIGKILL');  // stragglers of the group
  }
}

export async function freePort() {
  const server = createServer();
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

// Xvfb picks a free display itself and writes its number to a pipe.
async function startXvfb(env, size) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp', '-noreset'],
    { env, detached: true, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (d) => { errors += d; });
  const display = await new Promise((ok, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error(`Xvfb did not start: ${errors}`)), 10000);
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) { clearTimeout(timer); ok(`:${text.trim()}`); }
    });
    child.on('exit', () => { clearTimeout(timer); fail(new Error(`Xvfb ended: ${errors}`)); });
  });
  return { child, display };
}

export function stopChild(child) {
  // No pid: the program was never started (not installed, say).
  if (!child || !child.pid || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((ok) => {
    child.once('exit', ok);
    try { process.kill(-child.pid, 'SIGTERM'); } catch { try { child.kill('SIGTERM'); } catch { ok(); } }
    setTimeout(() => { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } }, 3000).unref();
  });
}

// ---------------------------------------------------------------- the session

// A temporary folder with HOME and the XDG folders in it, and the environment
// every process of a session starts from.
export async function sessionFolders() {
  const dir = await mkdtemp(join(tmpdir(), 'tl-e2e-'));
  const home = join(dir, 'home');
  const xdg = {
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(dir, 'run'),
  };
  for (const d of Object.values(xdg)) await mkdir(d, { recursive: true, mode: 0o700 });
  const base = {
    PATH: process.env.PATH,
    HOME: home,
    ...xdg,
    LANG: process.env.LANG || 'C.UTF-8',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
  };
  if (process.env.TALLOWEN_DEVTOOLS) base.TALLOWEN_DEVTOOLS = process.env.TALLOWEN_DEVTOOLS;
  return { dir, base };
}

// A private session bus; answers the daemon and its address.
export async function startSessionBus(env) {
  const child = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { env, detached: true, stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((ok, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('dbus-daemon gave no address')), 10000);
    child.stdout.on('data', (d) => { text += d; if (text.includes('\n')) { clearTimeout(timer); ok(text.trim()); } });
  });
  return { child, address };
}

// Starts a desktop for one test and registers its teardown with t.after().
//   size:   screen size "WxH" (default 1920x1080)
//   files:  { "name.md": "text" | Buffer } written into session.dir first
//   state:  text written as the window-state file before the first launch
export async function desktop(t, { size = '1920x1080', files = {}, state } = {}) {
  const { dir, base } = await sessionFolders();
  base.GDK_BACKEND = 'x11';

  const xvfb = await startXvfb(base, size);
  const env = { ...base, DISPLAY: xvfb.display };
  const dbus = await startSessionBus(env);
  env.DBUS_SESSION_BUS_ADDRESS = dbus.address;

  const wm = spawn('openbox', ['--sm-disable'], { env, detached: true, stdio: 'ignore' });
  await waitFor(async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env, { allowFail: true })).stdout.includes('window id'),
    { what: 'openbox to manage the screen' });

  return openSession(t, dir, env, [wm, dbus.child, xvfb.child], { files, state });
}

// A session on started servers: writes its files and state, and registers the
// teardown: artifacts, WebDriver sessions, every process the test started,
// then the servers in the order given, then the folder.
//   logs: objects {name, output} whose output is kept with the artifacts
export async function openSession(t, dir, env, servers, { files = {}, state, logs = [] } = {}) {
  const procs = [];
  const session = new Desktop(t, dir, env, procs);
  session.serverLogs = logs;
  t.after(async () => {
    await session.keepArtifacts().catch(() => {});
    for (const d of session.drivers) await d.close().catch(() => {});
    for (const p of procs.reverse()) await p.stop();
    for (const child of servers) await stopChild(child);
    // A web process may still be flushing its caches as it goes.
    await rm(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  });
  for (const [name, content] of Object.entries(files)) await session.write(name, content);
  if (state !== undefined) await session.writeState(state);
  return session;
}

class Desktop {
  constructor(t, dir, env, procs) {
    this.t = t;
    this.dir = dir;
    this.env = env;
    this.procs = procs;
    this.drivers = [];
    this.serverLogs = [];
  }

  get display() { return this.env.DISPLAY; }
  get home() { return this.env.HOME; }
  get stateFile() { return join(this.env.XDG_CONFIG_HOME, 'tallowenmd', '.window-state.json'); }
  path(name) { return join(this.dir, name); }

  async write(name, content) {
    const file = this.path(name);
    await mkdir(dirname(file), { recursive: true });
    await writeFile(file, content);
    return file;
  }

  async writeState(text) {
    await mkdir(dirname(this.stateFile), { recursive: true });
    await writeFile(this.stateFile, typeof text === 'string' ? text : JSON.stringify(text));
  }

  async readState() {
    try { return JSON.parse(await readFile(this.stateFile, 'utf8')); } catch { return null; }
  }

  // Starts the program. args: its command line after the program path.
  //   env: extra environment; cwd: working directory (default: session.dir)
  launch(args = [], { env = {}, cwd } = {}) {
    const p = new Proc(BIN, args, { ...this.env, ...env }, { cwd: cwd || this.dir, name: `tallowenmd ${args.join(' ')}` });
    this.procs.push(p);
    return p;
  }

  // Runs an X tool against this display.
  x(cmd, args, opts) { return run(cmd, args, this.env, opts); }

  // Starts a helper X client on this display (stopped with the session).
  start(cmd, args = []) {
    const p = new Proc(cmd, args, this.env, { cwd: this.dir, name: `${cmd.split('/').pop()} ${args.join(' ')}` });
    this.procs.push(p);
    return p;
  }

  // Ids of the visible top-level windows whose title matches the regular
  // expression (a string, as xdotool takes it).
  async windows(name = 'Tallowen\\.md') {
    const r = await this.x('xdotool', ['search', '--onlyvisible', '--name', name], { allowFail: true });
    return r.stdout.split('\n').filter(Boolean);
  }

  // Waits for exactly one visible window with this exact title; answers its id.
  async waitForTitle(title, { timeout = 30000 } = {}) {
    return waitFor(async () => {
      for (const id of await this.windows('.')) if ((await this.title(id)) === title) return id;
      return null;
    }, { timeout, what: `a visible window titled "${title}"` });
  }

  async title(id) { return (await this.x('xdotool', ['getwindowname', id], { allowFail: true })).stdout.replace(/\n$/, ''); }

  async titles() { return Promise.all((await this.windows()).map((id) => this.title(id))); }

  // The frame's top-left corner and the client size, in screen pixels.
  async geometry(id) {
    const info = (await this.x('xwininfo', ['-id', id])).stdout;
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
    const [left, , top] = await this.frameExtents(id);
    return { x: num('Absolute upper-left X') - left, y: num('Absolute upper-left Y') - top, width: num('Width'), height: num('Height') };
  }

  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  async frameExtents(id) {
    const r = await this.x('xprop', ['-id', id, '_NET_FRAME_EXTENTS'], { allowFail: true });
    const m = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(r.stdout);
    return m ? m.slice(1).map(Number) : [0, 0, 0, 0];
  }

  // The window's _NET_WM_STATE atoms, e.g. ["_NET_WM_STATE_ABOVE"].
  async wmState(id) {
    const r = await this.x('xprop', ['-id', id, '_NET_WM_STATE'], { allowFail: true });
    const m = /=\s*(.*)$/m.exec(r.stdout);
    return m ? m[1].split(',').map((s) => s.trim()).filter(Boolean) : [];
  }

  async activeWindow() {
    return (await this.x('xdotool', ['getactivewindow'], { allowFail: true })).stdout.trim();
  }

  // Closes a window the way a user does: the window manager sends it
  // WM_DELETE_WINDOW, as for a title-bar close. (xdotool windowclose would
  // destroy the X window under the client, and the client's next request on it
  // would be a fatal X error.)
  // Presses the mouse in the middle of window `from` and moves it, button
  // held, to the middle of window `to`; the caller releases it ('mouseup 1').
  // Small steps: GTK starts a drag only after the pointer has moved past its
  // threshold with the button held, and the target needs motion over it.
  async dragOnto(from, to) {
    const a = await this.geometry(from);
    const b = await this.geometry(to);
    const start = [a.x + a.width / 2, a.y + a.height / 2].map(Math.round);
    const end = [b.x + b.width / 2, b.y + b.height / 2].map(Math.round);
    await this.x('xdotool', ['mousemove', '--sync', ...start.map(String), 'mousedown', '1']);
    for (let i = 1; i <= 12; i++) {
      const p = start.map((s0, k) => Math.round(s0 + ((end[k] - s0) * i) / 12));
      await this.x('xdotool', ['mousemove', '--sync', ...p.map(String)]);
    }
  }

  // Drops a file on window `to` as a file manager would: a GTK drag source
  // (tools/drag-source.py) dragged onto it with real mouse moves, released
  // once the page under WebDriver `drv` shows the drag. Answers the source,
  // which ends by itself after the drop.
  async dropFile(drv, to, file) {
    const source = this.start('/usr/bin/python3', [join(ROOT, 'tests', 'e2e', 'tools', 'drag-source.py'), '1500', '100', file]);
    await this.dragOnto(await this.waitForTitle('drag source'), to);
    await waitFor(() => drv.eval(() => document.body.classList.contains('dragging')), { what: 'the drag to reach the window' });
    await this.x('xdotool', ['mouseup', '1']);
    return source;
  }

  async closeWindow(id) { await this.x('wmctrl', ['-i', '-c', id], { allowFail: true }); }

  async screenshot(file) { await this.x('import', ['-window', 'root', file], { allowFail: true }); }

  // A WebDriver session on a freshly started program (see webdriver()).
  async driver(args = [], opts = {}) {
    const d = await webdriver(this, args, opts);
    this.drivers.push(d);
    return d;
  }

  // Logs and a screenshot of each test under tests/e2e/.artifacts/<test name>/.
  async keepArtifacts() {
    const out = join(ARTIFACTS, this.t.name.replace(/[^\w.-]+/g, '_').slice(0, 80));
    await rm(out, { recursive: true, force: true });
    await mkdir(out, { recursive: true });
    await this.screenshot(join(out, 'screen.png'));
    let i = 0;
    for (const p of [...this.procs, ...this.drivers.map((d) => d.proc), ...this.serverLogs]) {
      await writeFile(join(out, `${++i}-${p.name.replace(/[^\w.-]+/g, '_').slice(0, 60)}.log`), p.output);
    }
    if (existsSync(this.stateFile)) await cp(this.stateFile, join(out, 'window-state.json'));
  }
}

// ---------------------------------------------------------------- WebDriver

// Starts WebKitWebDriver and a session whose browser is the program, started
// with --automation and args. The session drives the main window's page.
// bin: another build of the program to drive (default: BIN).
export async function webdriver(desk, args = [], { env = {}, bin = BIN } = {}) {
  const port = await freePort();
  const proc = new Proc('WebKitWebDriver', [`--port=${port}`], { ...desk.env, ...env }, { cwd: desk.dir, name: 'WebKitWebDriver' });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, { what: 'WebKitWebDriver to listen' });

  const request = async (method, path, body) => {
    const r = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const data = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(data.value)}`);
    return data.value;
  };
  const created = await request('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: bin, args: ['--automation', ...args] } } },
  });
  const sid = created.sessionId;
  await request('POST', `/session/${sid}/timeouts`, { script: 60000 });

  const driver = {
    proc,
    sessionId: sid,
    request: (method, path, body) => request(method, `/session/${sid}${path}`, body),

    // Runs fn (a function, serialised) in the page with args; awaits its
    // promise. Answers {ok: true, value} or {ok: false, error} where error is
    // the rejection value as the page saw it (its type kept in errorType).
    async call(fn, ...fnArgs) {
      const script = `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn.toString()})(...Array.prototype.slice.call(arguments, 0, -1)))
          .then((value) => done({ ok: true, value }),
                (e) => done({ ok: false, errorType: typeof e, error: typeof e === 'string' ? e : String(e && e.message || e) }));`;
      return request('POST', `/session/${sid}/execute/async`, { script, args: fnArgs });
    },

    // Like call(), but answers the value and throws on a rejection.
    async eval(fn, ...fnArgs) {
      const r = await driver.call(fn, ...fnArgs);
      if (!r.ok) throw new Error(`page rejected: ${r.error}`);
      return r.value;
    },

    async close() {
      try { await request('DELETE', `/session/${sid}`); } catch { /* already gone */ }
      await proc.stop();
    },
  };
  return driver;
}
