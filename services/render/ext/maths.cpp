// Formulas: "$…$", "$$…$$" and, written with doubled backslashes, "\\(…\\)"
// and "\\[…\\]" become one node each, written as a span that holds the formula
// exactly as the source has it, delimiters included. Inside a formula no
// Markdown runs: "\\" stays a TeX row break, "\{" a brace, "a*b*c" stays as
// it is. The rules, shared with the page's built-in renderer (src/js/md-maths.js):
//   - "$" opens inline maths when the next character is not white space and
//     what follows is not a price ("$5 and", "$1,000."); it
//     closes at the first later "$" that no backslash escapes, that follows a
//     character other than white space, and that no digit follows ("$5 and $10"
//     is prose);
//   - "$$" opens display maths and closes at the next unescaped "$$";
//   - "\\(" closes at the next "\\)", "\\[" at the next "\\]";
//   - a formula is never empty, and a backtick inside it means it is not one:
//     code spans win over maths.
// A single backslash before "(" or "$" stays the Markdown escape it is.
#include "services/render/ext/extension_row.h"
#include "services/render/ext/maths_common.h"

#include <cmark-gfm/node.h>

#include <cstring>

namespace tl::render::ext {
namespace {

cmark_node_type g_inline = CMARK_NODE_NONE;
cmark_node_type g_display = CMARK_NODE_NONE;

enum class Kind { Inline, Display, Paren, Bracket };

bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Where a formula of this kind, its text starting at `from`, may end: the
// first closing delimiter, or a backtick (no formula), or the end.
bool is_stop(Kind kind, const unsigned char* s, bufsize_t n, bufsize_t start, bufsize_t j) {
    const unsigned char c = s[j];
    if (c == '`') return true;
    switch (kind) {
        case Kind::Inline:
            return c == '$' && !escaped(s, start, j) && !is_space(s[j - 1]) &&
                   !(j + 1 < n && is_digit(s[j + 1]));
        case Kind::Display:
            return c == '$' && j + 1 < n && s[j + 1] == '$' && !escaped(s, start, j);
        case Kind::Paren:
        case Kind::Bracket:
            return c == '\\' && j + 2 < n && s[j + 1] == '\\' &&
                   s[j + 2] == (kind == Kind::Paren ? ')' : ']');
    }
    return false;
}

// The last scan of each kind. A formula that does not close sends the scan to
// the end of its block, and every later opener in the same stretch would scan
// it again; where the stops lie depends only on the characters around them
// (an escape's backslashes are counted from the block's start), so a later
// opener inside a scanned stretch has the same first stop. This keeps a block
// full of unclosed "$" linear. Per thread, as parses run at once, and
// forgotten before each block's inlines are read: a block written and freed
// may leave its memory to the next.
struct Scan {
    const cmark_node* block = nullptr;
    const unsigned char* text = nullptr;
    bufsize_t from = 0, stop = 0;
};
thread_local Scan t_scans[4];

bufsize_t first_stop(Kind kind, const cmark_node* block, const unsigned char* s, bufsize_t n,
                     bufsize_t from) {
    Scan& scan = t_scans[static_cast<int>(kind)];
    if (scan.block == block && scan.text == s && scan.from <= from && from <= scan.stop) return scan.stop;
    bufsize_t j = from;
    while (j < n && !is_stop(kind, s, n, 0, j)) ++j;
    scan = {block, s, from, j};
    return j;
}

// "$5 and", "$1,000.", "$3)": digits (with "." or "," between them), maybe one
// closing punctuation mark, then white space or the end.
bool is_price(const unsigned char* s, bufsize_t n, bufsize_t at) {
    bufsize_t j = at;
    while (j < n &&
           (is_digit(s[j]) || ((s[j] == '.' || s[j] == ',') && j > at && j + 1 < n && is_digit(s[j + 1]))))
        ++j;
    if (j == at) return false;
    if (j < n && s[j] != 0 && std::strchr(".,;:!?)", s[j])) ++j;
    return j >= n || is_space(s[j]);
}

struct Delimiters {
    Kind kind;
    bufsize_t open, close;
};

bool opens(const unsigned char* s, bufsize_t n, bufsize_t at, Delimiters& d) {
    const unsigned char c = s[at];
    if (c == '$') {
        if (at + 1 < n && s[at + 1] == '$') {
            d = {Kind::Display, 2, 2};
            return true;
        }
        if (at + 1 >= n || is_space(s[at + 1]) || is_price(s, n, at + 1)) return false;
        d = {Kind::Inline, 1, 1};
        return true;
    }
    if (c == '\\' && at + 2 < n && s[at + 1] == '\\' && (s[at + 2] == '(' || s[at + 2] == '[')) {
        d = {s[at + 2] == '(' ? Kind::Paren : Kind::Bracket, 3, 3};
        return true;
    }
    return false;
}

cmark_node* match(cmark_syntax_extension* self, cmark_parser*, cmark_node* parent, unsigned char c,
                  cmark_inline_parser* ip) {
    if (c != '$' && c != '\\') return nullptr;
    const cmark_chunk* chunk = cmark_inline_parser_get_chunk(ip);
    const unsigned char* s = chunk->data;
    const bufsize_t n = chunk->len;
    const bufsize_t at = cmark_inline_parser_get_offset(ip);
    Delimiters d{};
    if (!opens(s, n, at, d)) return nullptr;
    const bufsize_t body = at + d.open;
    const bufsize_t stop = first_stop(d.kind, parent, s, n, body);
    if (stop >= n || s[stop] == '`' || stop == body) return nullptr;
    const bufsize_t end = stop + d.close;

    const bool display = d.kind == Kind::Display || d.kind == Kind::Bracket;
    cmark_node* node = cmark_node_new(display ? g_display : g_inline);
    cmark_node_set_syntax_extension(node, self);
    // The node's content is its source text, so an image's alt text can take
    // it; "\\(" reaches the page as the "\(" it stands for.
    const bufsize_t cut = d.open == 3 ? 1 : 0;
    cmark_strbuf_put(&node->content, s + at + cut, stop - at - cut);
    cmark_strbuf_put(&node->content, s + stop + cut, end - stop - cut);
    cmark_inline_parser_set_offset(ip, static_cast<int>(end));
    return node;
}

const char* type_string(cmark_syntax_extension*, cmark_node* node) {
    if (node->type == g_inline) return "maths_inline";
    return node->type == g_display ? "maths_display" : "<unknown>";
}

// Only a document holding a dollar sign or a doubled backslash can hold a
// formula.
bool may_apply(std::string_view text) {
    return text.find('$') != std::string_view::npos || text.find("\\\\") != std::string_view::npos;
}

void forget_scans() {
    for (Scan& scan : t_scans) scan = {};
}

cmark_syntax_extension* create() {
    cmark_syntax_extension* ext = cmark_syntax_extension_new("tl-maths");
    g_inline = cmark_syntax_extension_add_node(1);
    g_display = cmark_syntax_extension_add_node(1);
    cmark_syntax_extension_set_get_type_string_func(ext, type_string);
    cmark_syntax_extension_set_can_contain_func(ext, holds_nothing);
    cmark_syntax_extension_set_match_inline_func(ext, match);
    // Not the backslash: the core stops at it already.
    cmark_syntax_extension_set_special_inline_chars(
        ext, cmark_llist_append(cmark_get_default_mem_allocator(), nullptr, reinterpret_cast<void*>('$')));
    return ext;
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    if (node->type != g_inline && node->type != g_display) return false;
    if (!entering) return true;
    write_formula(
        out, node->type == g_display,
        {reinterpret_cast<const char*>(node->content.ptr), static_cast<std::size_t>(node->content.size)});
    return true;
}

}  // namespace

extern const ExtensionRow maths{create, may_apply, write_node, forget_scans, nullptr};

}  // namespace tl::render::ext
