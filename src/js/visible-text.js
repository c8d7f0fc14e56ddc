// Text from outside the page (file names, paths, error messages naming them)
// shown so that it reads as what it is: a control character (an escape
// sequence, a line break) or a mark that turns the direction of the text
// around would make a name look like another one, so each shows as an escape.

// eslint-disable-next-line no-control-regex
const HIDING = /[\u0000-\u001F\u007F-\u009F\u061C\u200E\u200F\u2028\u2029\u202A-\u202E\u2066-\u2069]/gu;
const NAMED = { '\n': '\\n', '\r': '\\r', '\t': '\\t' };

const escaped = (c) => NAMED[c] ?? `\\u${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;

export function visibleText(text) {
  return String(text).replace(HIDING, escaped);
}
