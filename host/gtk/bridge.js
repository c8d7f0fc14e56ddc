// The page-side interface of the desktop host: window.__HOST__ (docs/bridge.md).
// Injected before the page's own scripts, into the program's own origin only.
(() => {
  'use strict';
  if (location.protocol !== 'tallowen:' || location.host !== 'app' || window.top !== window) return;
  if (!window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.host) return;

  // Filled in per window by the host; a message without it is refused, so a
  // frame of another origin cannot use the channel even if it can reach it.
  const KEY = '@BRIDGE_KEY@';
  // A window made ahead of need (in standby) holds its page until it is put
  // to use; no other window asks, so no other start waits for an answer.
  const STANDBY = '@STANDBY@' === 'yes';
  const channel = window.webkit.messageHandlers.host;
  // Present when the program's web process part is loaded: it hands large
  // answers over as shared memory. Taken off the window before any page script.
  const takeBytes = typeof window.__tlTakeBytes === 'function' ? window.__tlTakeBytes : null;
  delete window.__tlTakeBytes;
  const asText = (e) => (typeof e === 'string' ? e : String((e && e.message) || e));

  // Text answers the host named (an image that many links name): kept a few
  // seconds after their last use and named with every call, so the host
  // answers one it would send again by its name, and the page gets the very
  // string it has already.
  const KEEP_MS = 10000;
  const kept = new Map(); // name → { text, until }
  function keptNow() {
    const now = Date.now();
    for (const [name, entry] of kept) if (entry.until < now) kept.delete(name);
    return new Map(kept);
  }
  function keep(reply, text) {
    if (typeof reply.kept === 'string') kept.set(reply.kept, { text, until: Date.now() + KEEP_MS });
    return text;
  }

  async function call(kind, name, args) {
    // What this call names stays at hand until its answer, even if it expires meanwhile.
    const held = keptNow();
    let reply;
    try {
      reply = await channel.postMessage({ kind, name, args: args === undefined ? null : args, key: KEY, direct: !!takeBytes, kept: [...held.keys()] });
    } catch (e) {
      throw asText(e);
    }
    if (!reply || reply.ok !== true) throw reply && typeof reply.error === 'string' ? reply.error : 'no answer from the host';
    if (typeof reply.direct === 'string') {
      const bytes = takeBytes(reply.direct);
      if (!(bytes instanceof Uint8Array)) throw 'byte answer unavailable';
      return bytes;
    }
    if (typeof reply.sameText === 'string') {
      const entry = held.get(reply.sameText);
      if (!entry) throw 'text answer unavailable';
      entry.until = Date.now() + KEEP_MS;
      kept.set(reply.sameText, entry);
      return entry.text;
    }
    if (typeof reply.directText === 'string') {
      const bytes = takeBytes(reply.directText);
      if (!(bytes instanceof Uint8Array)) throw 'text answer unavailable';
      return keep(reply, new TextDecoder().decode(bytes));
    }
    if (typeof reply.bytes === 'string') {
      const response = await fetch(reply.bytes);
      if (!response.ok) throw `byte answer unavailable (${response.status})`;
      return new Uint8Array(await response.arrayBuffer());
    }
    return keep(reply, JSON.parse(reply.json));
  }

  const listeners = new Map();
  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    const set = listeners.get(event) || new Set();
    listeners.set(event, set);
    // Each subscription is its own entry, so one handler listening twice
    // is called twice and unlistens once per subscription.
    const entry = { handler };
    set.add(entry);
    return Promise.resolve(() => { set.delete(entry); });
  }

  const op = (name, args) => call('op', name, args);

  const host = {
    invoke: (cmd, args) => call('command', cmd, args),
    op,
    window: Object.freeze({
      show: () => op('show'),
      setFocus: () => op('set_focus'),
      setTitle: (title) => op('set_title', { title }),
      setTheme: (theme) => op('set_theme', { theme }),
      // Resolves true once put to use; false at once when in use already (a reload).
      ...(STANDBY ? { untilInUse: () => op('until_in_use') } : {}),
    }),
    dialog: Object.freeze({ open: (options) => op('open_dialog', { options: options === undefined ? null : options }) }),
    listen,
    webview: Object.freeze({ onDragDropEvent: (handler) => listen('__dragdrop', (e) => handler(e.payload)) }),
    // The host's way in: evaluated in this window only.
    __emit(event, payloadJson) {
      let payload = null;
      try { payload = JSON.parse(payloadJson); } catch (e) { console.error('[listen]', event, e); return; }
      for (const { handler } of [...(listeners.get(event) || [])]) {
        try { handler({ event, payload }); } catch (e) { console.error('[listen]', event, e); }
      }
    },
  };
  Object.defineProperty(window, '__HOST__', { value: Object.freeze(host), enumerable: false, configurable: false, writable: false });
})();
