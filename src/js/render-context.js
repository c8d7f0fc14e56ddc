// What one render of the document owns lives in one object, made by the render
// and handed to every step of it and to the work it leaves for later (the
// blocks shown in parts, the code still to colour, the formulas and diagrams
// still to draw). There is one question for "is this work still wanted":
// ctx.current(), true while no newer render has started.

let newest = null; // the render started last
let onScreen = null; // the render whose document #doc shows

// Starts a render: `fields` become the context's own. What the render before
// it left to run when overtaken (whenOvertaken) runs now.
export function startRender(fields = {}) {
  const ctx = { ...fields, current: () => newest === ctx, overtaken: [] };
  const before = newest;
  newest = ctx;
  for (const fn of before?.overtaken ?? []) fn();
  return ctx;
}

// Runs fn once a newer render than ctx starts: for work of ctx that holds on
// to its document (an observer), so that it lets go at once.
export function whenOvertaken(ctx, fn) {
  if (ctx.current()) ctx.overtaken.push(fn);
  else fn();
}

// The render started last, or null before the first.
export function newestRender() {
  return newest;
}

// The render whose document is on screen: what find, the contents, the keys
// and print work with while a newer one may be building out of sight.
export function renderOnScreen() {
  return onScreen;
}

export function putOnScreen(ctx) {
  onScreen = ctx;
}
