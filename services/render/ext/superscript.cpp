// Superscript: text between single carets, "2^10^", becomes a superscript
// node when it holds no space and no dollar sign. "[^" is left alone: it
// starts a footnote reference.
#include "services/render/ext/extension_row.h"

#include <cmark-gfm/node.h>

namespace tl::render::ext {
namespace {

cmark_node_type g_superscript = CMARK_NODE_NONE;

cmark_node* match(cmark_syntax_extension*, cmark_parser*, cmark_node*, unsigned char c,
                  cmark_inline_parser* inline_parser) {
    if (c != '^') return nullptr;
    const int offset = cmark_inline_parser_get_offset(inline_parser);
    // The footnote reference "[^label]" is recognised by the core parser only
    // while the caret stays in the text that follows the bracket.
    if (offset > 0 && cmark_inline_parser_peek_at(inline_parser, offset - 1) == '[') return nullptr;

    int left_flanking = 0, right_flanking = 0, punct_before = 0, punct_after = 0;
    const int delims = cmark_inline_parser_scan_delimiters(inline_parser, 64, '^', &left_flanking,
                                                           &right_flanking, &punct_before, &punct_after);
    char carets[65];
    for (int i = 0; i < delims; ++i) carets[i] = '^';
    carets[delims] = '\0';

    cmark_node* text = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(text, carets);
    if (delims == 1 && (left_flanking || right_flanking)) {
        cmark_inline_parser_push_delimiter(inline_parser, '^', left_flanking, right_flanking, text);
    }
    return text;
}

// Superscripts are short: "x^2^", "1^st^". Spaces or a dollar sign between
// two carets mean the carets belong to something else, most often TeX
// between dollar signs ("$x^2$ and $y^2$"), which must reach the page as typed.
bool is_superscript_content(cmark_node* first, cmark_node* end) {
    for (cmark_node* n = first; n && n != end; n = cmark_node_next(n)) {
        const cmark_node_type type = cmark_node_get_type(n);
        if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) return false;
        if (type == CMARK_NODE_TEXT) {
            const cmark_chunk& text = n->as.literal;
            for (bufsize_t i = 0; i < text.len; ++i) {
                const unsigned char c = text.data[i];
                if (c == ' ' || c == '\t' || c == '$') return false;
            }
        }
    }
    return true;
}

delimiter* insert(cmark_syntax_extension* self, cmark_parser*, cmark_inline_parser* inline_parser,
                  delimiter* opener, delimiter* closer) {
    delimiter* const after = closer->next;
    cmark_node* sup = opener->inl_text;
    if (!is_superscript_content(cmark_node_next(sup), closer->inl_text)) return after;
    if (!cmark_node_set_type(sup, g_superscript)) return after;
    cmark_node_set_syntax_extension(sup, self);

    for (cmark_node* n = cmark_node_next(sup); n && n != closer->inl_text;) {
        cmark_node* next = cmark_node_next(n);
        cmark_node_append_child(sup, n);
        n = next;
    }
    cmark_node_free(closer->inl_text);

    for (delimiter* d = closer; d && d != opener;) {
        delimiter* previous = d->previous;
        cmark_inline_parser_remove_delimiter(inline_parser, d);
        d = previous;
    }
    cmark_inline_parser_remove_delimiter(inline_parser, opener);
    return after;
}

const char* type_string(cmark_syntax_extension*, cmark_node* node) {
    return node->type == g_superscript ? "superscript" : "<unknown>";
}

int can_contain(cmark_syntax_extension*, cmark_node* node, cmark_node_type child) {
    return node->type == g_superscript && CMARK_NODE_TYPE_INLINE_P(child);
}

cmark_syntax_extension* create() {
    cmark_syntax_extension* ext = cmark_syntax_extension_new("superscript");
    g_superscript = cmark_syntax_extension_add_node(1);
    cmark_syntax_extension_set_get_type_string_func(ext, type_string);
    cmark_syntax_extension_set_can_contain_func(ext, can_contain);
    cmark_syntax_extension_set_match_inline_func(ext, match);
    cmark_syntax_extension_set_inline_from_delim_func(ext, insert);
    cmark_syntax_extension_set_special_inline_chars(
        ext, cmark_llist_append(cmark_get_default_mem_allocator(), nullptr, reinterpret_cast<void*>('^')));
    cmark_syntax_extension_set_emphasis(ext, 1);
    return ext;
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    if (node->type != g_superscript) return false;
    out.put(entering ? "<sup>" : "</sup>");
    return true;
}

}  // namespace

extern const ExtensionRow superscript{create, nullptr, write_node, nullptr, nullptr};

}  // namespace tl::render::ext
