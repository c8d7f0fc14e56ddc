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
