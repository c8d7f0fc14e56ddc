// Light and dark themes: resolution, the toggle, following the system, and Mermaid's look.
import { state, $, loadPref, savePref } from './state.js';
import { hasHost, winSetTheme } from './host.js';
import { t, onLangChange } from './i18n.js';
import { restyleForTheme } from './pipeline.js';
import { whenLoaded } from './libs.js';

export const THEME_KEY = 'tl-theme';
const darkQuery = window.matchMedia('(prefers-color-scheme: dark)');

state.theme = loadPref(THEME_KEY) || 'auto';

export function isDark() {
  return state.theme === 'dark' || (state.theme === 'auto' && darkQuery.matches);
}

// One attribute says which theme shows: the tokens, the highlighting themes
// (each sheet applies only under its own: scripts/scope-css.mjs) and
// every other themed rule follow it. Switching sheets on and off instead made
// the engine restyle the whole document, half a second for 2 MB.
export function applyTheme() {
  const dark = isDark();
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
  const btn = $('#btn-theme');
  btn.title = t(dark ? 'themeToLight' : 'themeToDark');
  btn.setAttribute('aria-pressed', dark ? 'true' : 'false');
  if (hasHost) {
    try {
      winSetTheme(dark ? 'dark' : 'light').catch(() => {});
    } catch { /* the page theme applies regardless of the window frame */ }
  }
}

onLangChange(applyTheme);

// Also when the diagram library arrives, which is only when a document first has a diagram.
export function configureMermaid() {
  if (!window.mermaid) { whenLoaded('mermaid', configureMermaid); return; }
  window.mermaid.initialize({
    startOnLoad: false,
    securityLevel: 'strict',
    theme: isDark() ? 'dark' : 'default',
    fontFamily: 'var(--font)',
  });
}

// Flips what is shown, so an 'auto' page showing dark becomes 'light'; from then
// on the stored choice wins over the system.
export function toggleTheme() {
  state.theme = isDark() ? 'light' : 'dark';
  savePref(THEME_KEY, state.theme);
  applyTheme();
  configureMermaid();
  return restyleForTheme();
}

export function followSystemTheme() {
  darkQuery.addEventListener('change', () => {
    if (state.theme !== 'auto') return;
    applyTheme();
    configureMermaid();
    restyleForTheme();
  });
}
