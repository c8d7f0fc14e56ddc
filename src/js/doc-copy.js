// Copying from the document: the clipboard gets the text of what the reader
// selected, built from the document's elements (doc-text.js), whatever part
// of it is laid out at that moment; and Ctrl+A selects the document, not the
// header, the contents or the find bar around it.
import { $ } from './state.js';
import { textOfRange, textOfBlocks } from './doc-text.js';
import { docBlocks, storeOf } from './doc-blocks.js';
import { newCopy, copyByHost } from './copy-by-host.js';
import { copyText } from './code-copy.js';

// The selection our own select-all made, as the engine reported it right
// after: while it stands unchanged, a copy takes the whole document without
// reading its range, which an engine may have narrowed to what is laid out.
let wholeSelection = null;

function selectionMark(sel) {
  return [sel.anchorNode, sel.anchorOffset, sel.focusNode, sel.focusOffset];
}

function sameMark(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

function inField(el) {
  return el instanceof Element && Boolean(el.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])'));
}

// Selects the whole document. False when there is nothing to select.
export function selectDocument() {
  const doc = $('#doc');
  const sel = window.getSelection();
  if (!doc || !sel || !doc.firstElementChild) return false;
  const range = document.createRange();
  range.selectNodeContents(doc);
  sel.removeAllRanges();
  sel.addRange(range);
  wholeSelection = { doc, mark: selectionMark(sel) };
  return true;
}

// The document's text the current selection holds, or null when the
// selection is not in the document (a field, the contents, the header).
export function selectedDocText() {
  const doc = $('#doc');
  const sel = window.getSelection();
  if (!doc || !sel || !sel.rangeCount || sel.isCollapsed || inField(document.activeElement)) return null;
  if (wholeSelection && wholeSelection.doc === doc && sameMark(wholeSelection.mark, selectionMark(sel))) {
    return textOfBlocks(docBlocks(doc));
  }
  const range = sel.getRangeAt(0);
  if (!range.intersectsNode(doc)) return null;
  const around = range.commonAncestorContainer;
  if (!doc.contains(around) && !around.contains(doc)) return null;
  return textOfRange(range, doc, storeOf(doc));
}

function onCopy(e) {
  const copy = newCopy();
  const text = selectedDocText();
  if (text === null || !e.clipboardData) return;
  if (!copyByHost(copy, text, copyText)) e.clipboardData.setData('text/plain', text);
  e.preventDefault();
}

function onKey(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.key.toLowerCase() !== 'a') return;
  if (inField(e.target) || inField(document.activeElement)) return;
  if (selectDocument()) e.preventDefault();
}

export function initDocCopy() {
  document.addEventListener('copy', onCopy);
  document.addEventListener('keydown', onKey, true);
}
