// What comes into view of a document shown in parts is shown: on a scroll,
// after a jump, and before every slice of the background showing.
import { renderOnScreen } from './render-context.js';
import { blockAtViewY, gapWithin } from './block-positions.js';
import { fillFrom, fillBack } from './block-fill.js';
import { keepPlace } from './view-hold.js';
import { notePlace } from './reading-place.js';
import { scheduleFold } from './folding.js';
import { scrollHeld } from './scroll-rest.js';

// Shows what stands in the view and a screen either side of it, in place of
// the gaps there. A gap above the view is shown from its end, with the view
// held steady; one in the view is replaced where the reader is.
export function fillView(runs) {
  const view = window.innerHeight;
  for (let round = 0; runs.hidden && round < 8; round++) {
    const near = gapWithin(runs, -view, 2 * view);
    if (!near) return;
    const { start, r } = near;
    if (r.bottom <= 0) keepPlace(runs, () => fillBack(runs, runs.runEnd(start), view));
    else if (r.top >= 0) fillFrom(runs, start, 2 * view - r.top);
    else keepPlace(runs, () => fillFrom(runs, Math.max(start, blockAtViewY(runs, 0) - 1), 3 * view));
  }
}

let scrollQueued = false;

// A scroll shows at once what lands in the view. When the view is covered
// already, the screens around it wait until the scrolled frame is drawn: laid
// out in that frame, they held back a PageDown's first picture.
export function onScroll() {
  notePlace();
  const runs = renderOnScreen()?.runs;
  if (!runs || !runs.hidden || scrollQueued || scrollHeld()) return;
  scrollQueued = true;
  const fill = () => {
    scrollQueued = false;
    if (!runs.root.isConnected) return;
    fillView(runs);
    scheduleFold(runs);
  };
  requestAnimationFrame(() => {
    if (gapWithin(runs, 0, window.innerHeight)) fill();
    else setTimeout(fill, 0);
  });
}
