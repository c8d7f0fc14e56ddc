// Long page work is cut into slices that each end by handing the thread back,
// so input and painting keep going while a large document is prepared.

// Resolves in a later task; a message port answers sooner than a zero timer,
// which engines clamp to 4 ms once timers nest.
export function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
    channel.port2.postMessage(null);
  });
}

// How long one slice may hold the thread before it yields.
export const SLICE_MS = 40;

// Resolves once the next frame has been drawn: a task queued from inside the
// frame's callback runs only after that frame's paint.
export function afterNextPaint() {
  return new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
  });
}

// Background work no reader waits for (showing the rest of a long document,
// colouring code far from the view) stands aside while the reader is at the
// keys, the mouse or the wheel, and for a moment after: every slice of it
// holds back the next frame, so a PageDown that came during one was answered
// a slice late. Work for what is in view does not wait.
const READER_QUIET_MS = 1000;
let lastInput = -Infinity;

function noteInput() {
  lastInput = performance.now();
}

for (const type of ['keydown', 'pointerdown', 'wheel']) {
  window.addEventListener(type, noteInput, { capture: true, passive: true });
}

export function readerBusy() {
  return performance.now() - lastInput < READER_QUIET_MS;
}

// Resolves once the reader has left the page alone for a moment, or as soon
// as stop() says the wait is over.
export async function readerIdle(stop = () => false) {
  const CHECK_MS = 50;
  while (readerBusy() && !stop()) {
    const left = lastInput + READER_QUIET_MS - performance.now();
    await new Promise((resolve) => { setTimeout(resolve, Math.max(1, Math.min(left, CHECK_MS))); });
  }
}
