// Relative images: the page is not served from the document's folder, so each
// one is read through the host and inlined as a data URL.
import { state, $ } from './state.js';
import { t, onLangChange } from './i18n.js';
import { hasHost, readAsset } from './host.js';
import { inFolder } from './paths.js';
import { describeError } from './errors.js';
import { imageAddresses } from './image-addresses.js';
import { docQueryAll } from './doc-blocks.js';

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

const READS_AT_ONCE = 6;

async function inlineOne(img, addresses) {
  const src = img.getAttribute('src');
  if (!src || LEFT_TO_WEBVIEW.test(src)) return;
  let rel;
  try { rel = decodeURIComponent(src); } catch { rel = src; }
  rel = rel.replace(/^\.\//, '');
  const path = inFolder(state.baseDir, rel);
  let base64;
  try {
    base64 = await readAsset(path);
  } catch (e) {
    showFailed(img, () => describeError(e, path));
    return;
  }
  const type = mimeOf(path);
  if (type === 'application/octet-stream') {
    showFailed(img, () => t('errImageType', { x: path }));
    return;
  }
  // Bytes the engine cannot draw as their type: a damaged file, or not an image.
  img.addEventListener('error', () => showFailed(img, () => t('errImageType', { x: path })), { once: true });
  img.src = addresses.addressOf(type, base64);
}

// An image that cannot be shown leaves a visible note in its place: its alt
// text, and why, in the reader's language. The image itself stays, hidden,
// with the reason added to its alt text. reason() gives the text in the
// current language.
const notes = new WeakMap(); // note → { img, alt, reason }

function paintNote(note) {
  const { img, alt, reason } = notes.get(note);
  const why = reason();
  img.alt = alt ? `${alt} (${why})` : why;
  note.setAttribute('aria-label', img.alt);
  note.firstChild.textContent = alt || t('imgNoAlt');
  note.lastChild.textContent = why;
}

function showFailed(img, reason) {
  img.style.display = 'none';
  const note = document.createElement('span');
  note.className = 'img-failed';
  note.setAttribute('role', 'img');
  const name = document.createElement('span');
  name.className = 'img-failed-alt';
  const why = document.createElement('span');
  why.className = 'img-failed-why';
  note.append(name, why);
  notes.set(note, { img, alt: img.getAttribute('alt') || '', reason });
  paintNote(note);
  img.after(note);
}

onLangChange(() => {
  for (const note of docQueryAll('.img-failed')) if (notes.has(note)) paintNote(note);
});

// Resolves once every image of root has been handled; one failing image never
// fails the step.
export function inlineImages(root = $('#doc')) {
  if (!hasHost || !state.baseDir) return Promise.resolve();
  const addresses = imageAddresses();
  const waiting = Array.from(root.querySelectorAll('img'));
  // A few reads at a time: every answer in flight is a whole image as text in
  // both processes, and forty at once of a 30 MB image passed 3 GB.
  const reader = async () => {
    while (waiting.length) await inlineOne(waiting.shift(), addresses);
  };
  return Promise.all(Array.from({ length: Math.min(READS_AT_ONCE, waiting.length) }, reader)).then(() => addresses.done());
}
