// The only module that touches the desktop host's bridge (docs/bridge.md).
// Without the bridge the page runs in browser mode; that is decided once, here.

const bridge = window.__HOST__;

export const hasHost = !!bridge;

// Runs a backend command; rejects with the backend's error text.
export function invoke(cmd, args) {
  if (!bridge) return Promise.reject(new Error(`no host for ${cmd}`));
  return bridge.invoke(cmd, args);
}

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

// The host's open-file dialog: its page-side wrapper where offered, else the raw operation.
export function openDialog(options) {
  if (!bridge) return Promise.reject(new Error('no host dialog'));
  if (bridge.dialog && typeof bridge.dialog.open === 'function') return bridge.dialog.open(options);
  return bridge.op('open_dialog', { options });
}

// The webview's own drag-and-drop channel; null when this host does not offer it.
export function onDragDrop(handler) {
  const webview = bridge && bridge.webview;
  if (!webview || typeof webview.onDragDropEvent !== 'function') return null;
  return webview.onDragDropEvent(handler);
}
