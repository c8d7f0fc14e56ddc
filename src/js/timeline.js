// Start-up milestones, for the open benchmark: the page's own marks and the
// loading of every script and style sheet, in wall-clock ms, written once to
// the console when the page was loaded with "?timeline" (the host does that
// under TALLOWEN_TRACE, and sends the console to standard output under
// TALLOWEN_DEVTOOLS).
const marks = [];
let reported = !new URLSearchParams(location.search).has('timeline');
const wall = (t) => Math.round((performance.timeOrigin + t) * 10) / 10;

// Only start-up counts: later renders mark nothing.
export function mark(name) {
  if (!reported) marks.push([name, wall(performance.now())]);
}

export function reportTimeline() {
  if (reported) return;
  reported = true;
  const nav = performance.getEntriesByType('navigation')[0];
  const page = nav ? [['page response', wall(nav.responseEnd)], ['dom interactive', wall(nav.domInteractive)]] : [];
  const files = performance.getEntriesByType('resource')
    .map((r) => [`loaded ${r.name.replace(/^.*\/app\//, '')}`, wall(r.responseEnd)]);
  console.info(`[timeline] ${JSON.stringify([...page, ...files, ...marks])}`);
}
