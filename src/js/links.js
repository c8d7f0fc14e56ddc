// The rules for following a link of the document: in-page anchors, other
// Markdown documents, and the outside world through the host.
import { state } from './state.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { describeError } from './errors.js';
import { hasHost, openExternal } from './host.js';
import { openPath } from './opening.js';
import { inFolder } from './paths.js';
import { revealThrough } from './reveal.js';
import { scrollToHeading } from './toc.js';
import { decoded } from './anchors.js';
import { fragmentTarget } from './place.js';
import { focusInDocument } from './doc-focus.js';

const EXTERNAL = /^(?:https?|mailto):/i;
const DOCUMENT = /\.(?:md|markdown|mdown)$/i;
// Absolute: a drive letter, a colon and a separator. Everything else, a
// leading separator included, resolves in the document's folder.
const ABSOLUTE = /^[A-Za-z]:[\\/]/;

// The part after "#" names the heading the document opens at.
function openDocumentLink(path, fragment) {
  if (!hasHost) { toast(t('noDocJump')); return; }
  if (!state.baseDir) { toast(t('noBaseDir')); return; }
  const target = decoded(path);
  const full = ABSOLUTE.test(target) ? target : inFolder(state.baseDir, target.replace(/^\.\//, ''));
  openPath(full, { fragment }).catch((err) => toast(t('openFail', { e: describeError(err, full) })));
}

// "#" and "#top" mean the top of the page to the browser, with no element named so.
const PAGE_TOP = /^#(?:top)?$/i;

// An element of the document with that id is the browser's to jump to, once
// laid out; otherwise the heading whose anchor the fragment names.
function followFragment(href, e) {
  const target = fragmentTarget(href.slice(1));
  if (target && target.id === decoded(href.slice(1))) {
    revealThrough(target);
    focusInDocument(target);
    return;
  }
  if (target) {
    e.preventDefault(); // as a contents click: the address stays as it is
    scrollToHeading(target);
  } else if (!PAGE_TOP.test(href)) {
    e.preventDefault();
  }
}

// A diagram's links are SVG links, whose address may be in the XLink attribute.
const XLINK = 'http://www.w3.org/1999/xlink';

export function handleLink(a, e) {
  const href = a.getAttribute('href') ?? a.getAttributeNS(XLINK, 'href');
  if (!href) return;
  if (href.startsWith('#')) { followFragment(href, e); return; }
  e.preventDefault();
  if (EXTERNAL.test(href)) {
    if (hasHost) openExternal(href).catch((err) => toast(t('extFail', { e: describeError(err, href) })));
    else window.open(href, '_blank', 'noopener');
    return;
  }
  const hash = href.indexOf('#');
  const path = href.split('#', 1)[0].split('?', 1)[0];
  if (DOCUMENT.test(path)) { openDocumentLink(path, hash < 0 ? '' : href.slice(hash + 1)); return; }
  toast(t('unsupported', { x: href }));
}
