// The strip under the header that tells of a changed or deleted file
// (watch.js decides when and what).
import { $ } from './state.js';
import { holdViewWhile } from './view-hold.js';

export function fileBarShown() {
  const bar = $('#filebar');
  return Boolean(bar) && !bar.hidden;
}

// The bar takes its height above the document, so it comes and goes with
// the text in view held where it is: otherwise the reader's line would jump
// by the bar's height, and a place taken meanwhile would be off by as much.
export function setFileBarShown(shown) {
  const bar = $('#filebar');
  const change = () => {
    if (bar) bar.hidden = !shown;
    document.body.classList.toggle('has-filebar', shown);
  };
  if (bar && bar.hidden === shown) holdViewWhile(change);
  else change();
}
