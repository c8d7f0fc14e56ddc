// A long copy goes to the clipboard through the host (docs/bridge.md), in
// parts of a quarter of a million characters, one call each: handed to the
// engine whole, the text of a 64 MiB document was held once more by the page,
// by the engine's message, by the program's copy of it and by each UTF-8 form
// made for a reader of the clipboard. The host joins the parts once.
import { hostClipboard, clipboardPart, clipboardText } from './host.js';

const LONG = 256 * 1024; // characters
const PART = 256 * 1024;

let copies = 0;

// A copy starts: a long one still on its way is dropped, or it would land on
// the clipboard after this one. Answers the copy's number.
export function newCopy() {
  copies += 1;
  return copies;
}

// The ends of text's parts, each of `size` characters at most, never between
// the two halves of a character outside the Basic Multilingual Plane.
export function partEnds(text, size = PART) {
  const ends = [];
  let at = 0;
  do {
    let end = Math.min(at + size, text.length);
    const low = end < text.length && text.charCodeAt(end) >= 0xdc00 && text.charCodeAt(end) <= 0xdfff;
    if (low) end += end - 1 > at ? -1 : 1;
    ends.push(end);
    at = end;
  } while (at < text.length);
  return ends;
}

async function send(copy, text, size) {
  let at = 0;
  const ends = partEnds(text, size);
  for (const [index, end] of ends.entries()) {
    if (copy !== copies) return;
    await clipboardPart(copy, index, text.slice(at, end));
    at = end;
  }
  if (copy === copies) await clipboardText(copy, ends.length);
}

// Takes copy `copy` of text to the clipboard through the host when it is long
// and there is a host; false when the engine is to take it. Should the host
// refuse it (a program without these calls), `otherwise(text)` writes it, if
// no copy came after it meanwhile.
export function copyByHost(copy, text, otherwise, { from = LONG, size = PART } = {}) {
  if (!hostClipboard || text.length < from) return false;
  send(copy, text, size).catch((e) => {
    console.warn('[copy]', e);
    if (copy === copies) otherwise(text);
  });
  return true;
}
