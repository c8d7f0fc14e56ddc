// A scroll to a target (a find hit, a contents entry) aims at where the target
// is when it starts, and may glide for a while. Showing blocks meanwhile would
// move the target away under it, so nothing is shown until the view has come
// to rest.

let held = null; // { since, done } while a scroll is under way

// Whether a scroll to a target is under way.
export function scrollHeld() {
  return held !== null;
}

// Resolves once the scroll under way, if any, has come to rest.
export function scrollRested() {
  return held ? held.done : Promise.resolve();
}

// Holds the showing until the view has been still for a moment (or 3 s have
// passed); then runs `then`. A second call while held extends the hold.
export function holdUntilScrollRests(then) {
  if (held) { held.since = performance.now(); return; }
  let lastY = NaN;
  let still = 0;
  const since = performance.now();
  held = { since, done: null };
  held.done = new Promise((resolve) => {
    const check = () => {
      still = window.scrollY === lastY ? still + 1 : 0;
      lastY = window.scrollY;
      const now = performance.now();
      if ((still >= 5 && now - held.since > 120) || now - since > 3000) {
        held = null;
        resolve();
        then();
        return;
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}
