// The heavy page libraries, loaded the first time a document needs them: a
// README without diagrams never pays for parsing the diagram library, one
// without formulas never loads the typesetter. Each loads once per page; a
// library that is already there (put there by whoever embeds the page) is used
// as it is. A library that fails to load leaves its step to do nothing, as if
// the library were absent.
import { LANGUAGE_OF, FILES_OF } from './code-languages.js';

// `ordered` files run in the order they were asked for, among all such files:
// the highlighter's core before its languages.
const LIBRARIES = {
  markdownit: { global: 'markdownit', files: ['vendor/markdown-it.min.js'] },
  hljs: { global: 'hljs', files: ['vendor/hljs/core.min.js'], ordered: true },
  katex: { global: 'renderMathInElement', files: ['vendor/katex.min.js', 'vendor/auto-render.min.js'] },
  mermaid: { global: 'mermaid', files: ['vendor/mermaid.min.js'] },
};

const loading = new Map();
const onLoad = new Map();

// The files of one library are fetched side by side and run in their order
// (an added script that is not async keeps its place among such scripts);
// one after the other, the second waited behind whatever the thread was busy
// with when the first arrived.
function addScript(src, ordered) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.async = !ordered;
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} did not load`));
    document.head.append(script);
  });
}

// Runs fn with the library once it is loaded (at once if it already is);
// the same fn asked for twice runs once.
export function whenLoaded(name, fn) {
  if (window[LIBRARIES[name].global]) { fn(); return; }
  if (!onLoad.has(name)) onLoad.set(name, new Set());
  onLoad.get(name).add(fn);
}

// Resolves to true once the library is there, false if it cannot be loaded.
export function need(name) {
  const lib = LIBRARIES[name];
  if (window[lib.global]) return Promise.resolve(true);
  if (!loading.has(name)) {
    const ordered = lib.ordered || lib.files.length > 1;
    const files = Promise.all(lib.files.map((src) => addScript(src, ordered)));
    loading.set(name, files.then(() => {
      for (const fn of onLoad.get(name) || []) fn();
      onLoad.delete(name);
      return true;
    }, (e) => {
      console.warn('[libs]', e.message);
      return false;
    }));
  }
  return loading.get(name);
}

const languageLoads = new Map();

// Resolves to true once the highlighter and these of its languages are there,
// false if the highlighter cannot be loaded. The language files are fetched
// beside the core and run after it; one that fails leaves its code plain.
export function needLanguages(languages) {
  const core = need('hljs');
  const hl = window.hljs;
  for (const language of languages) {
    if (languageLoads.has(language) || (hl && hl.getLanguage(language))) continue;
    languageLoads.set(language, addScript(`vendor/hljs/${language}.min.js`, true).catch((e) => {
      console.warn('[libs]', e.message);
    }));
  }
  return Promise.all([core, ...languages.map((language) => languageLoads.get(language))]).then(([there]) => there);
}

// Fence openers and code classes with the name after them. The table's names
// are all ASCII, and a plain (not Unicode) pattern scans a 64 MiB source with
// a million fences in about a tenth of a second.
const CODE_LANGUAGE = /(?:```|~~~|language-)[`~]*[ \t]*([\w+#.-]+)/g;

// The highlighter's languages that the fences (and code classes) of a source
// name, with the languages they embed; names it does not know are left out.
export function codeLanguages(src) {
  const names = new Set();
  CODE_LANGUAGE.lastIndex = 0;
  for (let m = CODE_LANGUAGE.exec(src); m; m = CODE_LANGUAGE.exec(src)) names.add(m[1]);
  const languages = new Set();
  for (const name of names) {
    const key = name.toLowerCase();
    const language = Object.hasOwn(LANGUAGE_OF, key) ? LANGUAGE_OF[key] : null;
    if (language) FILES_OF[language].forEach((file) => languages.add(file));
  }
  return [...languages];
}

// What a Markdown source may need, judged from its text alone so that the
// loads can start while it is being rendered. Generous: a false guess costs a
// load, a missed one a later step without its library.
export function librariesFor(src) {
  const wanted = [];
  // Only fences that name a language are highlighted.
  if (/(`{3,}|~{3,})[ \t]*[\w+#.-]/.test(src)) wanted.push('hljs');
  if (src.includes('$') || src.includes('\\(') || src.includes('\\[')) wanted.push('katex');
  if (/(`{3,}|~{3,})\s*mermaid/.test(src)) wanted.push('mermaid');
  return wanted;
}
