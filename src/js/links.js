// The one click listener of #doc and the rules for following a link.
import { state, $ } from './state.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { hasHost, invoke } from './host.js';
import { openPath } from './pipeline.js';
import { inFolder } from './paths.js';
import { lineClicked, copyAllClicked } from './code.js';
import { openViewer } from './viewer.js';
import { revealThrough } from './reveal.js';
import { scrollToHeading } from './toc.js';
import { anchorIndex, decoded } from './anchors.js';

const EXTERNAL = /^(?:https?|mailto):/i;
const DOCUMENT = /\.(?:md|markdown|mdown)$/i;
// Absolute: a drive letter, a colon and a separator. Everything else, a
// leading separator included, resolves in the document's folder.
const ABSOLUTE = /^[A-Za-z]:[\\/]/;

const errorText = (err) => (err && err.message ? err.message : err);

function openDocumentLink(path) {
  if (!hasHost) { toast(t('noDocJump')); return; }
  if (!state.baseDir) { toast(t('noBaseDir')); return; }
  const target = decoded(path);
  const full = ABSOLUTE.test(target) ? target : inFolder(state.baseDir, target.replace(/^\.\//, ''));
  openPath(full).catch((err) => toast(t('openFail', { e: errorText(err) })));
}

// "#" and "#top" mean the top of the page to the browser, with no element named so.
const PAGE_TOP = /^#(?:top)?$/i;

// An element of the document with that id is the browser's to jump to, once
// laid out; otherwise the heading whose anchor the fragment names. Ids of the
// page around the document are no target: a heading may well read "Doc".
function followFragment(href, e) {
  const doc = $('#doc');
  const own = document.getElementById(decoded(href.slice(1)));
  if (own && own !== doc && doc.contains(own)) { revealThrough(own); return; }
  const headings = Array.from(doc.querySelectorAll('h1, h2, h3, h4, h5, h6'));
  const i = anchorIndex(href.slice(1), headings.map((h) => h.textContent));
  if (i >= 0) {
    e.preventDefault(); // as a contents click: the address stays as it is
    scrollToHeading(headings[i]);
  } else if (!PAGE_TOP.test(href)) {
    e.preventDefault();
  }
}

export function handleLink(a, e) {
  const href = a.getAttribute('href');
  if (!href) return;
  if (href.startsWith('#')) { followFragment(href, e); return; }
  e.preventDefault();
  if (EXTERNAL.test(href)) {
    if (hasHost) invoke('open_external', { url: href }).catch((err) => toast(t('extFail', { e: errorText(err) })));
    else window.open(href, '_blank', 'noopener');
    return;
  }
  const path = href.split('#', 1)[0].split('?', 1)[0];
  if (DOCUMENT.test(path)) { openDocumentLink(path); return; }
  toast(t('unsupported', { x: href }));
}

// The nearest element matching selector from target outwards, if it lies in doc.
function nearest(target, selector, doc) {
  const found = target.closest(selector);
  return found && doc.contains(found) ? found : null;
}

function dispatch(e, doc) {
  const target = e.target instanceof Element ? e.target : e.target.parentElement;
  if (!target) return;
  const a = nearest(target, 'a', doc);
  if (a) { handleLink(a, e); return; }
  const img = nearest(target, 'img', doc);
  if (img) { openViewer(img.currentSrc || img.src, img.getAttribute('alt')); return; }
  const ln = nearest(target, 'button.ln', doc);
  if (ln) { lineClicked(ln, e.shiftKey); return; }
  const copy = nearest(target, 'button.copy', doc);
  if (copy) copyAllClicked(copy);
}

export function initLinks() {
  const doc = $('#doc');
  if (doc) doc.addEventListener('click', (e) => dispatch(e, doc));
}
