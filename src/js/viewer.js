// The viewer: one image or diagram over the whole window, fitted to it, zoomed
// with the wheel or Ctrl+= / Ctrl+- / Ctrl+0 around the pointer and moved by
// dragging; the page behind stays still. A click (not a drag) or Escape closes
// it and gives the focus back to what opened it.
import { $ } from './state.js';
import { createZoom } from './viewer-zoom.js';
import { drawingOf } from './diagram-draw.js';

const ZOOM_STEP = 1.25;
const PAN_STEP = 40;
const DRAG_SLOP = 3; // pixels a press may move and still be a click

const viewer = { zoom: null, picture: null, opener: null, pointer: null, drag: null, dragged: false, opening: 0 };

const overlay = () => $('#imgview');

// The page behind, out of reach of the pointer, the keyboard and assistive
// technology while the viewer is open.
const BEHIND = ['header', '#filebar', '#findbar', '.layout'];
function setBehindInert(on) {
  for (const selector of BEHIND) {
    const el = $(selector);
    if (el) el.inert = on;
  }
}
const isOpen = () => { const view = overlay(); return Boolean(view) && !view.hidden; };

function applyZoom(z) {
  if (viewer.picture) viewer.picture.style.transform = `translate(${z.x}px, ${z.y}px) scale(${z.s})`;
}

function show(view, picture, width, height, enlarge) {
  viewer.picture = picture;
  viewer.zoom = createZoom(applyZoom);
  viewer.zoom.fitTo(width, height, window.innerWidth, window.innerHeight, enlarge);
  picture.style.visibility = '';
}

function begin(opener) {
  const view = overlay();
  if (!view) return null;
  viewer.opener = opener || (document.activeElement instanceof HTMLElement ? document.activeElement : null);
  viewer.dragged = false;
  view.querySelector('.drawing')?.remove();
  view.hidden = false;
  setBehindInert(true);
  view.focus({ preventScroll: true });
  return view;
}

// Images are fitted only down to the window: a small one keeps its pixels.
export function openViewer(src, alt, opener) {
  const view = begin(opener);
  const img = view && view.querySelector('img');
  if (!img) return;
  const id = ++viewer.opening;
  img.hidden = false;
  img.style.visibility = 'hidden';
  img.alt = alt || '';
  img.src = src;
  const fit = () => {
    if (id !== viewer.opening || !isOpen()) return;
    show(view, img, img.naturalWidth || img.clientWidth, img.naturalHeight || img.clientHeight, /\.svg$|^data:image\/svg/i.test(src));
  };
  img.decode().then(fit, fit);
}

// The size a drawn diagram is meant to have: its view box, else its box on the page.
function diagramSize(svg) {
  const box = svg.viewBox && svg.viewBox.baseVal;
  if (box && box.width > 0 && box.height > 0) return { width: box.width, height: box.height };
  const rect = svg.getBoundingClientRect();
  return { width: rect.width, height: rect.height };
}

// A diagram is shown as a copy of its drawing, which scales without blur, in a
// shadow root of its own as on the page, so that its style sheet styles the
// copy alone.
export function openDiagram(node) {
  const svg = drawingOf(node);
  if (!svg) return;
  const view = begin(node);
  if (!view) return;
  ++viewer.opening;
  const img = view.querySelector('img');
  img.hidden = true;
  img.removeAttribute('src');
  const { width, height } = diagramSize(svg);
  const copy = svg.cloneNode(true);
  copy.setAttribute('width', String(width));
  copy.setAttribute('height', String(height));
  copy.style.maxWidth = 'none';
  copy.style.display = 'block';
  copy.setAttribute('aria-hidden', 'false');
  const picture = document.createElement('div');
  picture.className = 'drawing';
  picture.attachShadow({ mode: 'open' }).append(copy);
  view.append(picture);
  show(view, picture, width, height, true);
}

export function closeViewer() {
  const view = overlay();
  if (!view) return;
  ++viewer.opening;
  view.hidden = true;
  view.querySelector('.drawing')?.remove();
  const img = view.querySelector('img');
  if (img) img.removeAttribute('src'); // a large data URL is not kept alive
  viewer.picture = null;
  viewer.zoom = null;
  viewer.drag = null;
  setBehindInert(false);
  const opener = viewer.opener;
  viewer.opener = null;
  if (opener && opener.isConnected) opener.focus({ preventScroll: true });
}

// Images outside links and diagrams take the focus, so that Enter opens them.
export function markInspectable(root) {
  for (const el of root.querySelectorAll('img, .mermaid')) {
    if (!el.closest('a')) el.tabIndex = 0;
  }
}

const pointerOr = () => viewer.pointer || { x: window.innerWidth / 2, y: window.innerHeight / 2 };

function zoomKey(key) {
  if (key === '=' || key === '+') return ZOOM_STEP;
  if (key === '-') return 1 / ZOOM_STEP;
  return key === '0' ? 0 : null;
}

const PANS = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };

// While the viewer is open every key is its own: the page behind neither
// scrolls nor takes a shortcut.
function onKey(e) {
  if (!isOpen()) return;
  e.stopImmediatePropagation();
  const zoom = viewer.zoom;
  if (e.key === 'Escape') {
    e.preventDefault();
    closeViewer();
  } else if ((e.ctrlKey || e.metaKey) && zoomKey(e.key) !== null) {
    e.preventDefault();
    if (!zoom) return;
    const k = zoomKey(e.key);
    if (k) { const p = pointerOr(); zoom.zoomAt(k, p.x, p.y); } else zoom.refit(window.innerWidth, window.innerHeight);
  } else if (PANS[e.key] && !e.altKey) {
    e.preventDefault();
    if (zoom) zoom.panBy(PANS[e.key][0] * PAN_STEP, PANS[e.key][1] * PAN_STEP);
  } else if (!['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) {
    e.preventDefault();
  }
}

function onWheel(e) {
  e.preventDefault();
  if (!viewer.zoom) return;
  const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? window.innerHeight : 1;
  viewer.zoom.zoomAt(Math.exp(-e.deltaY * unit * 0.002), e.clientX, e.clientY);
}

function onPointerDown(e) {
  if (e.button !== 0) return;
  viewer.drag = { x: e.clientX, y: e.clientY, moved: 0 };
  viewer.dragged = false;
}

function onPointerMove(e) {
  viewer.pointer = { x: e.clientX, y: e.clientY };
  const drag = viewer.drag;
  if (!drag || !viewer.zoom) return;
  if (!(e.buttons & 1)) { viewer.drag = null; return; }
  const dx = e.clientX - drag.x;
  const dy = e.clientY - drag.y;
  drag.x = e.clientX;
  drag.y = e.clientY;
  drag.moved += Math.abs(dx) + Math.abs(dy);
  if (drag.moved > DRAG_SLOP) {
    viewer.dragged = true;
    overlay().classList.add('panning');
  }
  viewer.zoom.panBy(dx, dy);
}

function onPointerUp() {
  viewer.drag = null;
  overlay()?.classList.remove('panning');
}

// A click that was no drag closes the viewer.
function onClick() {
  if (viewer.dragged) { viewer.dragged = false; return; }
  closeViewer();
}

function onDocKey(e) {
  if (e.key !== 'Enter' || e.ctrlKey || e.metaKey || e.altKey || e.shiftKey) return;
  // The focus may be on a link inside a diagram's drawing, behind its box.
  const el = e.composedPath()[0];
  if (!(el instanceof Element) || el.tabIndex < 0) return;
  if (el.matches('img')) { e.preventDefault(); openViewer(el.currentSrc || el.src, el.getAttribute('alt'), el); }
  else if (el.matches('.mermaid')) { e.preventDefault(); openDiagram(el); }
}

export function initViewer() {
  const view = overlay();
  if (!view) return;
  view.addEventListener('click', onClick);
  view.addEventListener('wheel', onWheel, { passive: false });
  view.addEventListener('pointerdown', onPointerDown);
  window.addEventListener('pointermove', onPointerMove, { passive: true });
  window.addEventListener('pointerup', onPointerUp);
  window.addEventListener('keydown', onKey, true);
  $('#doc')?.addEventListener('keydown', onDocKey);
}
