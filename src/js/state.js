// The page's one state record, shared by every module, plus the tiny helpers
// that nearly every module needs.

export const state = {
  src: '',          // decoded Markdown of the open document ('' for an empty file too)
  name: '',         // file name shown in the header and the title; set once a document is loaded
  path: '',         // absolute path, '' when the document came in as a file object
  baseDir: '',      // folder of `path`, '' without a path
  lastMs: 0,        // duration of the last finished render, for re-painting the meta line
  theme: 'auto',    // 'auto' | 'light' | 'dark' (theme.js reads the stored choice)
  zoom: 16,         // body font size in CSS pixels, 12..24
  snap: 'none',     // 'left' | 'right' | 'none', as the backend last confirmed
  pin: false,       // always-on-top, as the backend last confirmed
  fbDeleted: false, // the file bar talks about a deleted (not a changed) file
};

export const $ = (selector) => document.querySelector(selector);
export const $$ = (selector) => document.querySelectorAll(selector);

// Local storage can be disabled or full; a failed read counts as nothing stored
// and a failed write is dropped, so the page keeps working either way.
export function loadPref(key) {
  try { return localStorage.getItem(key); } catch { return null; }
}

export function savePref(key, value) {
  try { localStorage.setItem(key, value); } catch { /* this page still applies the change */ }
}
