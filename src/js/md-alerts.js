// Alert blocks for the built-in renderer, in the backend's shape: a block
// quote whose first line is "[!NOTE]", "[!TIP]", "[!IMPORTANT]", "[!WARNING]"
// or "[!CAUTION]" becomes div.alert.alert-<kind> with p.alert-title first.
const MARKER = /^\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\]$/;

function titleTokens(state, kind) {
  const open = new state.Token('paragraph_open', 'p', 1);
  open.attrSet('class', 'alert-title');
  open.block = true;
  const inline = new state.Token('inline', '', 0);
  inline.content = kind[0] + kind.slice(1).toLowerCase();
  inline.children = [];
  const close = new state.Token('paragraph_close', 'p', -1);
  close.block = true;
  return [open, inline, close];
}

function closerOf(tokens, at) {
  for (let i = at + 1; i < tokens.length; i++) {
    if (tokens[i].type === 'blockquote_close' && tokens[i].level === tokens[at].level) return i;
  }
  return -1;
}

// Runs before the inline pass, so the marker line is cut from the source text.
function markAlerts(state) {
  const { tokens } = state;
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i].type !== 'blockquote_open') continue;
    if (tokens[i + 1]?.type !== 'paragraph_open' || tokens[i + 2]?.type !== 'inline') continue;
    const inline = tokens[i + 2];
    const cut = inline.content.indexOf('\n');
    const first = (cut < 0 ? inline.content : inline.content.slice(0, cut)).trimEnd();
    const found = MARKER.exec(first);
    const close = found ? closerOf(tokens, i) : -1;
    if (close < 0) continue;
    const kind = found[1];
    tokens[i].tag = 'div';
    tokens[i].attrSet('class', `alert alert-${kind.toLowerCase()}`);
    tokens[close].tag = 'div';
    const rest = cut < 0 ? '' : inline.content.slice(cut + 1);
    if (rest) inline.content = rest;
    else tokens.splice(i + 1, 3); // the paragraph held the marker alone
    tokens.splice(i + 1, 0, ...titleTokens(state, kind));
  }
}

export function alertBlocks(md) {
  md.core.ruler.before('inline', 'alert_blocks', markAlerts);
  return md;
}
