// Relative images: the page is not served from the document's folder, so each
// one is read through the host and inlined as a data URL.
import { state, $ } from './state.js';
import { t } from './i18n.js';
import { hasHost, readAsset } from './host.js';
import { inFolder } from './paths.js';

const LEFT_TO_WEBVIEW = /^(?:https?|data|blob|file):/i;

const MEDIA_TYPES = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif',
  webp: 'image/webp', svg: 'image/svg+xml', bmp: 'image/bmp', ico: 'image/x-icon',
  avif: 'image/avif',
};

export function mimeOf(path) {
  const m = /\.([a-z0-9]+)$/.exec(String(path).toLowerCase());
  return (m && Object.prototype.hasOwnProperty.call(MEDIA_TYPES, m[1]) && MEDIA_TYPES[m[1]]) || 'application/octet-stream';
}

async function inlineOne(img) {
  const src = img.getAttribute('src');
  if (!src || LEFT_TO_WEBVIEW.test(src)) return;
  let rel;
  try { rel = decodeURIComponent(src); } catch { rel = src; }
  rel = rel.replace(/^\.\//, '');
  const path = inFolder(state.baseDir, rel);
  try {
    const base64 = await readAsset(path);
    img.src = `data:${mimeOf(path)};base64,${base64}`;
  } catch {
    img.alt = (img.getAttribute('alt') || '') + ' ' + t('imgMissing', { x: rel });
    img.style.display = 'none';
  }
}

// Resolves once every image of root has been handled; one failing image never
// fails the step.
export function inlineImages(root = $('#doc')) {
  if (!hasHost || !state.baseDir) return Promise.resolve();
  return Promise.all(Array.from(root.querySelectorAll('img'), inlineOne)).then(() => undefined);
}
