// Alert blocks come from either renderer as a div of their kind whose title
// paragraph is in English; the title is shown in the reader's language.
import { $ } from './state.js';
import { t, onLangChange } from './i18n.js';

const TITLE_KEYS = {
  'alert-note': 'alertNote',
  'alert-tip': 'alertTip',
  'alert-important': 'alertImportant',
  'alert-warning': 'alertWarning',
  'alert-caution': 'alertCaution',
};

export function paintAlerts(doc = $('#doc')) {
  if (!doc) return;
  for (const title of doc.querySelectorAll('div.alert > p.alert-title:first-child')) {
    const kind = Array.from(title.parentElement.classList).find((c) => c in TITLE_KEYS);
    if (kind) title.textContent = t(TITLE_KEYS[kind]);
  }
}

onLangChange(() => paintAlerts());
