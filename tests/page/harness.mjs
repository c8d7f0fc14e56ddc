// Shared set-up for page tests: a static server over the repository, a headless
// Chromium per test file, and an optional fake host injected before the page runs.
// Every reader a test opens is closed after that test, pass or fail.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { before, after, afterEach } from 'node:test';

export const ROOT = normalize(join(dirname(fileURLToPath(import.meta.url)), '..', '..'));

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.woff2': 'font/woff2', '.woff': 'font/woff',
  '.ttf': 'font/ttf', '.png': 'image/png', '.svg': 'image/svg+xml', '.md': 'text/markdown; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the repository read-only on 127.0.0.1; returns { url, close }.
export async function startServer(root = ROOT) {
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      const file = normalize(join(root, path));
      if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
      const info = await stat(file);
      if (!info.isFile()) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream' });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

const CHROMIUM_ARGS = [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: CHROMIUM_ARGS,
  });
}

// The readers opened by the test under way; useBrowser closes them after it.
const openReaders = new Set();

async function closeReaders() {
  const closing = [...openReaders].map((close) => close());
  openReaders.clear();
  await Promise.all(closing);
}

// Opens the reader page in a fresh context. close() may be called early (to
// open the page again on the same storage, say); the teardown skips it then.
//   host:    undefined for browser mode, or a fake host config (see fake-host.js)
//   storage: local-storage entries set before the page runs
//   locale, colorScheme: passed to the browser context
export async function openReader(browser, server, { host, storage, locale = 'zh-CN', colorScheme = 'light', viewport, beforeLoad } = {}) {
  const context = await browser.newContext({ locale, colorScheme, viewport: viewport || { width: 1100, height: 820 } });
  let closing = null;
  const close = () => {
    openReaders.delete(close);
    closing ||= context.close();
    return closing;
  };
  openReaders.add(close);
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (storage) {
    await page.addInitScript((s) => { for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, storage);
  }
  if (host) {
    await page.addInitScript((cfg) => { window.__FAKE_HOST_CONFIG__ = cfg; }, host);
    await page.addInitScript({ path: join(ROOT, 'tests', 'page', 'fake-host.js') });
  }
  if (beforeLoad) await beforeLoad(page, context);
  await page.goto(`${server.url}/src/index.html`);
  return { page, context, errors, close };
}

// Polls fn (run in the page) until it returns a truthy value or the deadline passes.
export async function waitInPage(page, fn, arg, timeout = 5000) {
  return page.waitForFunction(fn, arg, { timeout, polling: 20 });
}

// One server and one browser for a whole test file, started and stopped by
// node:test hooks; read shared.server and shared.browser inside the tests, or
// call shared.open(options) for openReader on them. The readers a test opened
// are closed after each test.
export function useBrowser() {
  const shared = { open: (options) => openReader(shared.browser, shared.server, options) };
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  afterEach(closeReaders);
  after(async () => {
    await closeReaders();
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}
