// The contents list keeps in the page only the entries near the column's
// view: every entry is one row of the same height, placed by its index, so
// the list's length and any entry's place are arithmetic and the entries
// outside the view need not exist. Twelve thousand entries listed at once
// kept the engine busy for seconds after every open of a 10 MB manual, and
// seventy-seven thousand for thirteen; a few hundred cost what the view costs.
// Entries holding a role (the active one, the Tab stop) stay listed wherever
// the column is scrolled, so the focus and the highlight are never dropped.

// Rows listed beyond each edge of the view, and how near the view may come
// to the edge of what is listed before the list follows it.
const MARGIN_ROWS = 60;
const SLACK_ROWS = 20;

// What an entry wears while it holds a role.
const ROLES = {
  active: (link, on) => {
    link.classList.toggle('active', on);
    if (on) link.setAttribute('aria-current', 'location'); else link.removeAttribute('aria-current');
  },
  stop: (link, on) => { link.tabIndex = on ? 0 : -1; },
};

let column = null;   // the scrolling box
let list = null;     // its <ul>
let count = 0;
let make = null;     // index → a new <li> holding one <a>
let row = 28;        // px, read from the column's style at each new list
const listed = new Map(); // index → <li>, in the page now
const indexOf = new WeakMap(); // <li> → index
const holders = { active: -1, stop: -1 };
let from = 0;        // the rows listed around the view: [from, to)
let to = 0;

const linkOf = (item) => item.firstElementChild;

function create(index) {
  const item = make(index);
  item.style.top = `${index * row}px`;
  item.setAttribute('aria-posinset', String(index + 1));
  item.setAttribute('aria-setsize', String(count));
  indexOf.set(item, index);
  for (const [role, wear] of Object.entries(ROLES)) if (holders[role] === index) wear(linkOf(item), true);
  return item;
}

// Puts exactly the rows wanted (sorted) in the page, in index order, leaving
// those already there in place: an entry taken out and put back would lose
// the focus it holds.
function relist(wanted) {
  const keep = new Set(wanted);
  for (const [index, item] of listed) {
    if (!keep.has(index)) { item.remove(); listed.delete(index); }
  }
  let next = list.firstElementChild;
  for (const index of wanted) {
    const have = listed.get(index);
    if (have) { next = have.nextElementSibling; continue; }
    const item = create(index);
    listed.set(index, item);
    list.insertBefore(item, next);
  }
}

function rowsInView() {
  const top = column.scrollTop - list.offsetTop;
  const first = Math.max(0, Math.floor(top / row));
  const last = Math.min(count, Math.ceil((top + column.clientHeight) / row));
  return [first, Math.max(first, last)];
}

function wantedRows() {
  const rows = [];
  for (let i = from; i < to; i++) rows.push(i);
  for (const index of new Set(Object.values(holders))) {
    if (index >= 0 && index < count && (index < from || index >= to)) rows.push(index);
  }
  return rows.sort((a, b) => a - b);
}

// Lists the rows around the column's view, unless what is listed covers the
// view with room to spare; `always` lists again for a changed role.
export function followView(always = false) {
  if (!list) return;
  const [first, last] = rowsInView();
  const covered = from <= Math.max(0, first - SLACK_ROWS) && to >= Math.min(count, last + SLACK_ROWS);
  if (covered && !always) return;
  if (!covered) {
    from = Math.max(0, first - MARGIN_ROWS);
    to = Math.min(count, last + MARGIN_ROWS);
  }
  relist(wantedRows());
}

// A new list of `n` entries in `toc`, its rows made by `makeItem(index)`.
export function listEntries(toc, n, makeItem) {
  column = toc;
  count = n;
  make = makeItem;
  listed.clear();
  holders.active = -1;
  holders.stop = -1;
  from = 0;
  to = 0;
  list = document.createElement('ul');
  toc.replaceChildren(list);
  row = parseFloat(getComputedStyle(toc).getPropertyValue('--toc-row')) || row;
  list.style.height = `${n * row}px`;
  followView();
}

export function dropEntries() {
  list = null;
  count = 0;
  listed.clear();
}

export const entryCount = () => count;

// The entry at `index` if it is in the page, else null.
export function entryAt(index) {
  const item = listed.get(index);
  return item ? linkOf(item) : null;
}

// The index of the entry an element is in, or -1.
export function entryIndex(el) {
  const item = el instanceof Element ? el.closest('#toc li') : null;
  return item && indexOf.has(item) ? indexOf.get(item) : -1;
}

// Gives `role` to the entry at `index` (-1: to none); that entry stays listed.
export function setRole(role, index) {
  const old = holders[role];
  if (old === index || !list) return;
  holders[role] = index;
  const before = entryAt(old);
  if (before) ROLES[role](before, false);
  const after = entryAt(index);
  if (after) ROLES[role](after, true);
  else followView(true);
}

// The entry's top in the column's scrolled content, and the row's height.
export function entryBox(index) {
  return { top: list.offsetTop + index * row, height: row };
}
