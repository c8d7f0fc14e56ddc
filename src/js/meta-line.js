// The meta line under the file name: how many words and CJK characters the
// open document holds, its reading time, and how long its render took.
import { state, $ } from './state.js';
import { t, onLangChange } from './i18n.js';
import { nextTask } from './tasks.js';

// Characters counted in one task: counted in one, the 64 MiB of a document at
// the size limit held the page for a fifth of a second after its first screen;
// in parts of a megabyte, each waited behind the page's other work, and the
// meta line came 6 s later.
const PART = 8 << 20;

// The last text counted, and what it holds.
let counted = { src: null, cjk: 0, words: 0 };

const tally = () => ({ cjk: 0, words: 0, inWord: false });
const minutesOf = ({ cjk, words }) => Math.max(1, Math.round(cjk / 400 + words / 220));

// Adds src[from, to) to the tally n; a word may go on from the part before.
// One pass; documents reach 64 MiB, so no regex match arrays.
function countPart(src, from, to, n) {
  let { cjk, words, inWord } = n;
  for (let i = from; i < to; i++) {
    const c = src.charCodeAt(i);
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122)) {
      if (!inWord) words++;
      inWord = true;
    } else {
      inWord = false;
      if (c >= 0x4e00 && c <= 0x9fa5) cjk++;
    }
  }
  Object.assign(n, { cjk, words, inWord });
}

function remember(src, n) {
  counted = { src, cjk: n.cjk, words: n.words };
  return counted;
}

export function countText(src) {
  const n = tally();
  countPart(src, 0, src.length, n);
  const { cjk, words } = remember(src, n);
  return { cjk, words, minutes: minutesOf(n) };
}

// Counts src a part per task, for the next updateMeta, while current() holds.
export async function countTextInParts(src, current, part = PART) {
  const n = tally();
  for (let from = 0; from < src.length; from += part) {
    await nextTask();
    if (!current()) return;
    countPart(src, from, Math.min(src.length, from + part), n);
  }
  remember(src, n);
}

export function updateMeta(ms) {
  const known = counted.src === state.src ? counted : countText(state.src);
  state.lastMs = ms;
  $('#meta').textContent = t('meta', { n: (known.cjk + known.words).toLocaleString(), m: minutesOf(known), ms: Math.round(ms) });
}

onLangChange(() => {
  if (state.src) updateMeta(state.lastMs);
});
