// The heavy page libraries, loaded the first time a document needs them: a
// README without diagrams never pays for parsing the diagram library, one
// without formulas never loads the typesetter. Each loads once per page; a
// library that is already there (put there by whoever embeds the page) is used
// as it is. A library that fails to load leaves its step to do nothing, as if
// the library were absent.
const LIBRARIES = {
  markdownit: { global: 'markdownit', files: ['vendor/markdown-it.min.js'] },
  hljs: { global: 'hljs', files: ['vendor/highlight.min.js'] },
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
    const ordered = lib.files.length > 1;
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
