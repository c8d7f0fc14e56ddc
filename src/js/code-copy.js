// Copying from code blocks: one line or a Shift-click range from the gutter,
// the whole block from its copy button, and the clipboard write with its
// fallback.
import { t } from './i18n.js';
import { toast } from './toast.js';
import { newCopy } from './copy-by-host.js';

const FLASH_MS = 200;
const COPIED_MS = 1200;

// The line clicked last, as { block, line }; a Shift-click measures from it.
// Never cleared: a render replaces every block, so an old anchor cannot match.
let lastGutter = null;

export function dropTrailingNewline(text) {
  return text.endsWith('\n') ? text.slice(0, -1) : text;
}

// Lines first..last (0-based, inclusive) of text, found by scanning for line
// breaks so a click on a huge block allocates only the copied lines.
function sliceLines(text, first, last) {
  let start = 0;
  for (let i = 0; i < first; i++) {
    const nl = text.indexOf('\n', start);
    if (nl === -1) return '';
    start = nl + 1;
  }
  let end = start;
  for (let i = first; i <= last; i++) {
    const nl = text.indexOf('\n', end);
    if (nl === -1) return text.slice(start);
    end = i === last ? nl : nl + 1;
  }
  return text.slice(start, end);
}

export function copyLine(block, lineIdx, shift) {
  const pre = block.querySelector(':scope > pre');
  const code = pre && pre.querySelector('code');
  if (!code) return;
  let first = lineIdx;
  let last = lineIdx;
  if (shift && lastGutter && lastGutter.block === block) {
    first = Math.min(lastGutter.line, lineIdx);
    last = Math.max(lastGutter.line, lineIdx);
  }
  lastGutter = { block, line: lineIdx };
  copyText(sliceLines(dropTrailingNewline(code.textContent), first, last));
  toast(first === last ? t('copiedLine', { n: lineIdx + 1 }) : t('copiedLines', { a: first + 1, b: last + 1 }));
}

// A click on a line number, routed here by the click dispatcher of #doc.
export function lineClicked(button, shift) {
  const block = button.closest('.codeblock');
  if (!block) return;
  copyLine(block, parseInt(button.getAttribute('data-line'), 10), shift);
  button.classList.add('flash');
  setTimeout(() => button.classList.remove('flash'), FLASH_MS);
}

// A click on a block's copy button, routed here by the click dispatcher of #doc.
export function copyAllClicked(button) {
  const pre = button.parentElement && button.parentElement.querySelector('pre');
  if (!pre) return;
  copyText(pre.innerText);
  button.setAttribute('data-busy', '1');
  button.textContent = t('copied');
  setTimeout(() => {
    button.removeAttribute('data-busy');
    button.textContent = t('copy');
  }, COPIED_MS);
}

function fallbackCopy(text) {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.cssText = 'position:fixed;top:-1000px;left:0;opacity:0';
  document.body.appendChild(area);
  area.select();
  try { document.execCommand('copy'); } catch { /* nothing more to try */ }
  area.remove();
}

export function copyText(text) {
  newCopy();
  const clip = navigator.clipboard;
  if (clip && typeof clip.writeText === 'function') {
    let pending;
    try { pending = clip.writeText(text); } catch (err) { pending = Promise.reject(err); }
    return Promise.resolve(pending).catch(() => fallbackCopy(text));
  }
  fallbackCopy(text);
  return Promise.resolve();
}
