// A window the host makes ahead of need, for the next document a later launch
// hands over, loads this page and holds it here, before it asks for its
// document, until the window is put to use. The page read the reader's
// preferences when it loaded; when one was changed since, in another window,
// it loads again to read them afresh (the document is still waiting for it).
import { loadPref } from './state.js';
import { keptReady, winUntilInUse } from './host.js';
import { mark } from './timeline.js';
import { need } from './libs.js';
import { warmUpMaths } from './maths.js';

// The preferences that modules read once, as the page loads.
const PREFS = ['tl-lang', 'tl-theme', 'tl-wrap', 'tl-follow'];
const prefs = () => PREFS.map((key) => loadPref(key)).join('\n');

export async function untilInUse() {
  if (!keptReady) return;
  const loaded = prefs();
  // Most documents have code or formulas: their libraries load while the
  // window waits, not after its document has come.
  need('hljs').catch(() => {});
  warmUpMaths();
  const waited = await winUntilInUse().catch(() => false);
  if (waited !== true) return;
  mark('put to use');
  if (prefs() !== loaded) {
    location.reload();
    await new Promise(() => {});
  }
}
