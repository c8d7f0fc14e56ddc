// A stand-in for the desktop host's injected bridge, for page tests.
// Config (window.__FAKE_HOST_CONFIG__):
//   files:   { path: text | {bytes:[..]} }   read_md / read_asset / file_stamp answer from here
//   stamps:  { path: number|null }           file_stamp overrides
//   answers: { cmd: value }                  fixed answers; { cmd: {reject: "text"} } rejects
//   render:  "markdown-it" (default) renders render_md with the page's markdown-it
//   standby: true                            a window made ahead of need: window.untilInUse holds
//                                            until __fakeHost.putToUse() (then answers false, also
//                                            after a reload, as the host does)
// Every call is recorded in window.__hostCalls as {cmd, args}.
// Test side, through window.__fakeHost: change files/stamps/answers while the page runs;
// hold(cmd) keeps the answers to cmd back until release(cmd), to stage slow answers;
// commands lists the command names this fake answers.
(() => {
  const cfg = window.__FAKE_HOST_CONFIG__ || {};
  const calls = (window.__hostCalls = []);
  const listeners = {};
  const files = cfg.files || {};
  const enc = new TextEncoder();
  const bytesOf = (v) => (typeof v === 'string' ? enc.encode(v) : Uint8Array.from(v.bytes));
  const b64 = (u8) => { let s = ''; for (const b of u8) s += String.fromCharCode(b); return btoa(s); };
  const state = (window.__fakeHost = { cfg, files, stamps: { ...(cfg.stamps || {}) }, answers: { ...(cfg.answers || {}) }, listeners });
  const held = {};
  state.hold = (cmd) => { held[cmd] ||= []; };
  state.release = (cmd) => { const waiting = held[cmd] || []; delete held[cmd]; for (const go of waiting) go(); };
  state.heldCount = (cmd) => (held[cmd] ? held[cmd].length : 0);
  // The answer is worked out on release, so it reflects the files at that moment.
  const later = (cmd, args) => (held[cmd] ? new Promise((go) => held[cmd].push(go)).then(() => answer(cmd, args)) : answer(cmd, args));

  // The page loads markdown-it only for itself when it needs it; the fake
  // backend's renderer loads it on its own first use.
  let loadingMd = null;
  function markdownIt() {
    loadingMd ||= new Promise((loaded, failed) => {
      if (window.markdownit) { loaded(); return; }
      const script = document.createElement('script');
      script.src = '/src/vendor/markdown-it.min.js';
      script.onload = loaded;
      script.onerror = () => failed('markdown-it did not load');
      document.head.append(script);
    }).then(() => Promise.all([import('/src/js/md-maths.js'), import('/src/js/md-maths-block.js'),
      import('/src/js/front-matter.js')]))
      // The backend marks formulas and tables front matter as the page's own renderer does.
      .then(([{ mathsInline }, { mathsBlocks }, { renderWithFrontMatter }]) => {
        const md = mathsBlocks(mathsInline(window.markdownit({ html: false, linkify: true })));
        return { render: (text) => renderWithFrontMatter(md, text) };
      });
    return loadingMd;
  }

  const missing = (path) => Promise.reject(`${path}: No such file or directory (os error 2)`);

  // The backend's commands by the wire names src/js/host.js sends.
  const COMMANDS = {
    read_md: ({ path }) => (path in files ? Promise.resolve(bytesOf(files[path])) : missing(path)),
    read_asset: ({ path }) => (path in files ? Promise.resolve(b64(bytesOf(files[path]))) : missing(path)),
    file_stamp: ({ path }) => Promise.resolve(path in state.stamps ? state.stamps[path] : path in files ? 1000 : null),
    render_md: ({ text }) => markdownIt().then((md) => md.render(text)),
    take_open_path: () => Promise.resolve(null),
    cli_file: () => Promise.resolve(null),
    cli_rejected: () => Promise.resolve(null),
    mark_opened: () => Promise.resolve(null),
    open_external: () => Promise.resolve(null),
    snap_to: ({ side }) => Promise.resolve(side),
    snap_clear: () => Promise.resolve('none'),
    set_pin: ({ on }) => Promise.resolve(on),
  };
  state.commands = Object.keys(COMMANDS);

  function answer(cmd, args) {
    if (Object.prototype.hasOwnProperty.call(state.answers, cmd)) {
      const a = state.answers[cmd];
      if (a && typeof a === 'object' && 'reject' in a) return Promise.reject(a.reject);
      return Promise.resolve(a);
    }
    if (!Object.prototype.hasOwnProperty.call(COMMANDS, cmd)) return Promise.reject(`unknown command: ${cmd}`);
    return COMMANDS[cmd](args);
  }

  const record = (cmd, args) => { calls.push({ cmd, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) }); };
  const op = (name, args) => { record('host:' + name, args); return Promise.resolve(null); };

  window.__HOST__ = {
    invoke(cmd, args) { record(cmd, args); return later(cmd, args || {}); },
    op,
    window: {
      show: () => op('show'), setFocus: () => op('set_focus'),
      setTitle: (title) => op('set_title', { title }), setTheme: (theme) => op('set_theme', { theme }),
      ...(cfg.standby ? {
        untilInUse() {
          record('host:until_in_use');
          if (sessionStorage.getItem('fake-host-in-use')) return Promise.resolve(false);
          return new Promise((resolve) => {
            state.putToUse = () => { sessionStorage.setItem('fake-host-in-use', '1'); resolve(true); };
          });
        },
      } : {}),
    },
    dialog: {
      open(options) {
        record('host:open_dialog', { options });
        const a = state.answers['host:open_dialog'];
        if (a && typeof a === 'object' && 'reject' in a) return Promise.reject(a.reject);
        return Promise.resolve(a === undefined ? null : a);
      },
    },
    listen(event, handler) {
      record('host:listen', { event });
      (listeners[event] ||= []).push(handler);
      return Promise.resolve(() => { listeners[event] = listeners[event].filter((h) => h !== handler); });
    },
    webview: {
      onDragDropEvent(handler) {
        record('host:drag_drop');
        (listeners.__dragdrop ||= []).push((e) => handler(e.payload));
        return Promise.resolve(() => {});
      },
    },
    // Test side: deliver an event as the host would.
    __emit(event, payload) { for (const h of listeners[event] || []) h({ event, payload }); },
  };
})();
