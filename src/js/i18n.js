// Interface language: detection, lookup with placeholders, and re-painting every
// language-dependent text of the page. The modules that paint such texts from
// their own state register a painter here, so this module needs none of them.
import { STRINGS, LOCALES, LOCALE_NAMES } from './strings.js';
import { $, $$, loadPref, savePref } from './state.js';

export { LOCALES, LOCALE_NAMES };
export const LANG_KEY = 'tl-lang';

// The browser's language tag decides unless the user picked a locale before.
export function detectLang(stored = loadPref(LANG_KEY), browserTag = navigator.language) {
  if (stored && LOCALES.includes(stored)) return stored;
  const tag = (browserTag || 'en').toLowerCase();
  if (tag.startsWith('zh')) {
    return ['hant', 'tw', 'hk', 'mo'].some((mark) => tag.includes(mark)) ? 'zh-TW' : 'zh-CN';
  }
  if (tag.startsWith('ja')) return 'ja';
  return 'en';
}

export let lang = detectLang();

export const currentLang = () => lang;

const table = () => STRINGS[lang] || STRINGS.en;

export function t(key, vars) {
  const own = table();
  let text = key in own ? own[key] : key in STRINGS.en ? STRINGS.en[key] : key;
  if (vars) {
    text = text.replace(/\{(\w+)\}/g, (_, name) => (vars[name] == null ? '' : String(vars[name])));
  }
  return text;
}

// Static marks take the current locale only: a key it lacks leaves the mark empty
// rather than mixing languages in the chrome.
export function applyStatic() {
  const own = table();
  const text = (key) => (key in own ? own[key] : '');
  document.documentElement.lang = lang;
  document.body.setAttribute('data-drag', text('dragHint'));
  for (const el of $$('[data-k]')) el.textContent = text(el.dataset.k);
  for (const el of $$('[data-kt]')) el.title = text(el.dataset.kt);
  for (const el of $$('[data-ka]')) el.setAttribute('aria-label', text(el.dataset.ka));
  for (const el of $$('[data-kp]')) el.placeholder = text(el.dataset.kp);
  for (const btn of $$('button.copy')) {
    if (!btn.hasAttribute('data-busy')) btn.textContent = text('copy');
  }
}

const painters = [];

// Registers paint() to run on every change of language, and at boot.
export function onLangChange(paint) {
  painters.push(paint);
}

// State painters run after the static pass so their texts win over the defaults
// that the static pass writes into the same tooltips.
export function applyLang() {
  applyStatic();
  for (const paint of painters) paint();
  renderLangs();
}

export function setLang(code) {
  if (!LOCALES.includes(code) || code === lang) return;
  lang = code;
  savePref(LANG_KEY, code);
  applyLang();
}

export function renderLangs() {
  const box = $('#langs');
  if (!box) return;
  box.replaceChildren();
  for (const code of LOCALES) {
    const btn = document.createElement('button');
    btn.type = 'button';
    btn.textContent = LOCALE_NAMES[code];
    if (code === lang) btn.classList.add('on');
    btn.addEventListener('click', () => setLang(code));
    box.append(btn);
  }
}
