// Alert blocks come from either renderer as a div of their kind whose title
// paragraph is in English; the title is shown in the reader's language.
import { t, onLangChange } from './i18n.js';
import { docQueryAll } from './doc-blocks.js';

const TITLE_KEYS = {
  'alert-note': 'alertNote',
  'alert-tip': 'alertTip',
  'alert-important': 'alertImportant',
  'alert-warning': 'alertWarning',
  'alert-caution': 'alertCaution',
};

const TITLES = 'div.alert > p.alert-title:first-child';

// Titles the alerts of root, a document being built; without one, of the
// document on screen, shown or not.
export function paintAlerts(root = null) {
  const titles = root ? root.querySelectorAll(TITLES) : docQueryAll(TITLES);
  for (const title of titles) {
    const kind = Array.from(title.parentElement.classList).find((c) => c in TITLE_KEYS);
    if (kind) title.textContent = t(TITLE_KEYS[kind]);
  }
}

onLangChange(() => paintAlerts());
