// The only module that touches the desktop host's bridge (docs/bridge.md), and
// the one place on the page that spells the backend's command names: every
// other module calls the named function for a command. Without the bridge the
// page runs in browser mode; that is decided once, here.

const bridge = window.__HOST__;

export const hasHost = !!bridge;

// Runs a backend command; rejects with the backend's error text.
function invoke(cmd, args) {
  if (!bridge) return Promise.reject(new Error(`no host for ${cmd}`));
  return bridge.invoke(cmd, args);
}

// Text with each U+0000 as U+FFFD, as both renderers read it: the bridge writes
// a NUL as a six-character escape that the backend parses back, and 64 MiB of
// them took it seconds longer to receive than their three bytes each as U+FFFD.
// One pass over the UTF-8: replaceAll took the webview 3.4 s for 64 MiB.
function withoutNul(text) {
  if (!text.includes('\0')) return text;
  const bytes = new TextEncoder().encode(text);
  let nuls = 0;
  for (let i = 0; i < bytes.length; i++) if (bytes[i] === 0) nuls++;
  const out = new Uint8Array(bytes.length + 2 * nuls);
  let o = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] !== 0) {
      out[o++] = bytes[i];
    } else {
      out[o++] = 0xef;
      out[o++] = 0xbf;
      out[o++] = 0xbd;
    }
  }
  return new TextDecoder().decode(out);
}

// The backend's commands, one function each, with the arguments it expects.
export const readMd = (path) => invoke('read_md', { path });
export const renderMd = (text) => invoke('render_md', { text: withoutNul(text) });
export const fileStamp = (path) => invoke('file_stamp', { path });
export const readAsset = (path) => invoke('read_asset', { path });
export const takeOpenPath = () => invoke('take_open_path');
export const cliFile = () => invoke('cli_file');
export const cliRejected = () => invoke('cli_rejected');
export const markOpened = () => invoke('mark_opened');
export const openExternal = (url) => invoke('open_external', { url });
export const snapTo = (side) => invoke('snap_to', { side });
export const snapClear = () => invoke('snap_clear', {});
export const setPin = (on) => invoke('set_pin', { on });

// The host's own way to the clipboard, for a long copy: its parts in order,
// then their count, which puts the whole on the clipboard.
export const hostClipboard = !!bridge && typeof bridge.op === 'function';
export const clipboardPart = (copy, index, text) => bridge.op('clipboard_part', { copy, index, text });
export const clipboardText = (copy, parts) => bridge.op('clipboard_text', { copy, parts });

// Subscribes to a host event; null when the host offers no event channel.
export function listen(event, handler) {
  if (!bridge || typeof bridge.listen !== 'function') return null;
  return bridge.listen(event, handler);
}

const windowOp = (method, ...args) => {
  const win = bridge && bridge.window;
  if (!win || typeof win[method] !== 'function') return Promise.resolve(null);
  return win[method](...args);
};

export const winShow = () => windowOp('show');
export const winFocus = () => windowOp('setFocus');
export const winSetTitle = (title) => windowOp('setTitle', title);
export const winSetTheme = (theme) => windowOp('setTheme', theme);
// Whether the host made this window ahead of need, for the next document; if
// so, winUntilInUse resolves true once it is put to use (false at once when it
// is in use already: the page loaded again).
export const keptReady = typeof bridge?.window?.untilInUse === 'function';
export const winUntilInUse = () => windowOp('untilInUse');

// The host's open-file dialog: its page-side wrapper where offered, else the raw operation.
export function openDialog(options) {
  if (!bridge) return Promise.reject(new Error('no host dialog'));
  if (bridge.dialog && typeof bridge.dialog.open === 'function') return bridge.dialog.open(options);
  return bridge.op('open_dialog', { options });
}

// Files dragged over the window, as notice(kind, paths) with kind "enter",
// "over", "leave" or "drop" (paths on a drop): from the webview's own channel
// where the host offers it, else from the host's "__dragdrop" event. False
// when the host offers neither, and the page must take drops itself.
export function onDragDrop(notice) {
  const webview = bridge && bridge.webview;
  if (webview && typeof webview.onDragDropEvent === 'function') {
    const sub = webview.onDragDropEvent((e) => notice(e && e.type, e && e.paths));
    if (sub) {
      Promise.resolve(sub).catch((e) => console.warn('[drop]', e));
      return true;
    }
  }
  const sub = listen('__dragdrop', ({ payload }) => notice(payload && payload.type, payload && payload.paths));
  if (sub) {
    Promise.resolve(sub).catch(() => {});
    return true;
  }
  return false;
}
