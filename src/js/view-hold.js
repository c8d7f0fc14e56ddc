// Changes to the document on screen are made with the view held on the
// reader's place (reading-place.js), so the text in view stays where it is.
import { renderOnScreen } from './render-context.js';
import { expectedTop } from './block-positions.js';
import { takePlace, measurePlace, keptStill, restoreIn, stayAtEnd, inMotion } from './reading-place.js';
import { scrollHeld } from './scroll-rest.js';

// Runs change with the view held on the reader's place. While the view is
// moving (a PageDown or Home glides), putting it back on the place would stop
// the glide where it is: it is only moved by what the change moved the
// place's block by, which a glide carries on from.
export function keepPlace(runs, change) {
  const place = takePlace(runs);
  if (place?.atEnd) { change(); stayAtEnd(runs); return; }
  const before = place && inMotion() ? expectedTop(runs, place.blockIndex) : null;
  change();
  if (!place) return;
  if (before === null) { restoreIn(runs, place); return; }
  const moved = expectedTop(runs, place.blockIndex) - before;
  if (Math.abs(moved) >= 0.5) window.scrollBy({ left: 0, top: moved, behavior: 'instant' });
  runs.kept = measurePlace(runs);
}

// Makes a change to the document on screen (a diagram drawn in place) with
// the text in view kept where it is.
export function holdViewWhile(change) {
  const runs = renderOnScreen()?.runs;
  if (runs && runs.length && runs.root.isConnected) keepPlace(runs, change);
  else change();
}

// A change of layout not made through keepPlace (a resize, the type size,
// wrapping, a language, an image or a diagram) is answered before it is
// painted: the view goes back on the place. A reader's scroll moves the place.
export function holdPlaceAfterLayout(runs) {
  if (scrollHeld()) return;
  const still = keptStill(runs);
  if (still && runs.kept.atEnd) { stayAtEnd(runs); return; }
  if (inMotion()) { runs.kept = measurePlace(runs); return; }
  if (still) restoreIn(runs, runs.kept);
  else runs.kept = measurePlace(runs);
}
