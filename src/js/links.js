// The rules for following a link of the document: in-page anchors, other
// Markdown documents, and the outside world through the host.
import { state, $ } from './state.js';
import { t } from './i18n.js';
import { toast } from './toast.js';
import { describeError } from './errors.js';
import { hasHost, openExternal } from './host.js';
import { openPath } from './opening.js';
import { inFolder } from './paths.js';
import { revealThrough } from './reveal.js';
import { scrollToHeading } from './toc.js';
import { anchorIndex, decoded } from './anchors.js';
import { focusInDocument } from './doc-focus.js';
import { sourceText } from './formula-source.js';

const EXTERNAL = /^(?:https?|mailto):/i;
const DOCUMENT = /\.(?:md|markdown|mdown)$/i;
// Absolute: a drive letter, a colon and a separator. Everything else, a
// leading separator included, resolves in the document's folder.
const ABSOLUTE = /^[A-Za-z]:[\\/]/;

function openDocumentLink(path) {
  if (!hasHost) { toast(t('noDocJump')); return; }
  if (!state.baseDir) { toast(t('noBaseDir')); return; }
  const target = decoded(path);
  const full = ABSOLUTE.test(target) ? target : inFolder(state.baseDir, target.replace(/^\.\//, ''));
  openPath(full).catch((err) => toast(t('openFail', { e: describeError(err, full) })));
}

// "#" and "#top" mean the top of the page to the browser, with no element named so.
const PAGE_TOP = /^#(?:top)?$/i;

// An element of the document with that id is the browser's to jump to, once
// laid out; otherwise the heading whose anchor the fragment names. Ids of the
// page around the document are no target: a heading may well read "Doc".
function followFragment(href, e) {
  const doc = $('#doc');
  const own = document.getElementById(decoded(href.slice(1)));
  if (own && own !== doc && doc.contains(own)) {
    revealThrough(own);
    focusInDocument(own);
    return;
  }
  const headings = Array.from(doc.querySelectorAll('h1, h2, h3, h4, h5, h6'));
  const i = anchorIndex(href.slice(1), headings.map(sourceText));
  if (i >= 0) {
    e.preventDefault(); // as a contents click: the address stays as it is
    scrollToHeading(headings[i]);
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
  const path = href.split('#', 1)[0].split('?', 1)[0];
  if (DOCUMENT.test(path)) { openDocumentLink(path); return; }
  toast(t('unsupported', { x: href }));
}
