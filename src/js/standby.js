// A window the host makes ahead of need, for the next document a later launch
// hands over, loads this page and holds it here, before it asks for its
// document, until the window is put to use. The page read the reader's
// preferences when it loaded; those changed since, in another window, are
// read and applied again (the page may not load itself again).
import { state, loadPref } from './state.js';
import { keptReady, winUntilInUse } from './host.js';
import { mark } from './timeline.js';
import { need } from './libs.js';
import { warmUpMaths } from './maths.js';
import { detectLang, setLang } from './i18n.js';
import { THEME_KEY, applyTheme, configureMermaid } from './theme.js';
import { readWrapAgain } from './code.js';
import { FOLLOW_KEY, setFollow } from './follow.js';

// The preferences that modules read once, as the page loads.
const PREFS = ['tl-lang', THEME_KEY, 'tl-wrap', FOLLOW_KEY];
const prefs = () => PREFS.map((key) => loadPref(key)).join('\n');

function readPrefsAgain() {
  setLang(detectLang());
  state.theme = loadPref(THEME_KEY) || 'auto';
  applyTheme();
  configureMermaid();
  readWrapAgain();
  setFollow(loadPref(FOLLOW_KEY) === '1');
}

export async function untilInUse() {
  if (!keptReady) return;
  const loaded = prefs();
  // Another window's change comes as a storage event; without a listener the
  // engine left this page's copy of the old values in place (seen with the
  // theme changed in another window).
  let told = false;
  const onStorage = (e) => { if (PREFS.includes(e.key)) told = true; };
  window.addEventListener('storage', onStorage);
  // Most documents have code or formulas: their libraries load while the
  // window waits, not after its document has come.
  need('hljs').catch(() => {});
  warmUpMaths();
  const waited = await winUntilInUse().catch(() => false);
  window.removeEventListener('storage', onStorage);
  if (waited !== true) return;
  mark('put to use');
  if (told || prefs() !== loaded) readPrefsAgain();
}
