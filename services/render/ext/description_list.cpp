// Description lists: a paragraph whose second line starts with ": " becomes a
// list, its first line the term and each ": " line a description:
//
//     Term
//     : first description
//     : second description
#include "services/render/ext/extension_row.h"

#include <cmark-gfm/node.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace tl::render::ext {
namespace {

// The node types the extension adds, assigned when it is created.
cmark_node_type g_list = CMARK_NODE_NONE;
cmark_node_type g_term = CMARK_NODE_NONE;
cmark_node_type g_details = CMARK_NODE_NONE;

bool starts_description(cmark_node* first_of_line) {
    if (!first_of_line || cmark_node_get_type(first_of_line) != CMARK_NODE_TEXT) return false;
    const cmark_chunk& text = first_of_line->as.literal;
    return text.len >= 2 && text.data[0] == ':' && (text.data[1] == ' ' || text.data[1] == '\t');
}

bool is_description_paragraph(cmark_node* paragraph) {
    for (cmark_node* n = cmark_node_first_child(paragraph); n; n = cmark_node_next(n)) {
        if (cmark_node_get_type(n) == CMARK_NODE_SOFTBREAK) {
            return n != cmark_node_first_child(paragraph) && starts_description(cmark_node_next(n));
        }
    }
    return false;
}

cmark_node* new_node(cmark_node_type type, cmark_syntax_extension* self) {
    return cmark_node_new_with_mem_and_ext(type, cmark_get_default_mem_allocator(), self);
}

// Rebuilds the paragraph in place as a list. The paragraph node itself stays
// (retyped) because its text nodes point into the buffer it owns.
void convert(cmark_node* paragraph, cmark_syntax_extension* self) {
    std::vector<cmark_node*> items;
    cmark_node* current = new_node(g_term, self);
    items.push_back(current);
    for (cmark_node* n = cmark_node_first_child(paragraph); n;) {
        cmark_node* next = cmark_node_next(n);
        if (cmark_node_get_type(n) == CMARK_NODE_SOFTBREAK && starts_description(next)) {
            cmark_node_free(n);
            const char* text = cmark_node_get_literal(next);
            std::size_t skip = 1;
            while (text[skip] == ' ' || text[skip] == '\t') ++skip;
            cmark_node_set_literal(next, text + skip);
            current = new_node(g_details, self);
            items.push_back(current);
        } else {
            cmark_node_append_child(current, n);
        }
        n = next;
    }
    cmark_node_set_type(paragraph, g_list);
    cmark_node_set_syntax_extension(paragraph, self);
    for (cmark_node* item : items) cmark_node_append_child(paragraph, item);
}

cmark_node* postprocess(cmark_syntax_extension* self, cmark_parser*, cmark_node* root) {
    std::vector<cmark_node*> found;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (ev != CMARK_EVENT_ENTER) continue;
        if (node->type == CMARK_NODE_PARAGRAPH && is_description_paragraph(node)) found.push_back(node);
        // Only blocks matter here: skip the inline content of leaf blocks,
        // which holds most of the tree's nodes.
        if (node->first_child && CMARK_NODE_INLINE_P(node->first_child))
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
    }
    cmark_iter_free(iter);
    for (cmark_node* paragraph : found) convert(paragraph, self);
    return root;
}

const char* type_string(cmark_syntax_extension*, cmark_node* node) {
    if (node->type == g_list) return "description_list";
    if (node->type == g_term) return "description_term";
    if (node->type == g_details) return "description_details";
    return "<unknown>";
}

int can_contain(cmark_syntax_extension*, cmark_node* node, cmark_node_type child) {
    if (node->type == g_list) {
        return child == g_term || child == g_details;
    }
    return CMARK_NODE_TYPE_INLINE_P(child);
}

cmark_syntax_extension* create() {
    g_list = cmark_syntax_extension_add_node(0);
    g_term = cmark_syntax_extension_add_node(0);
    g_details = cmark_syntax_extension_add_node(0);
    cmark_syntax_extension* ext = cmark_syntax_extension_new("description_list");
    cmark_syntax_extension_set_get_type_string_func(ext, type_string);
    cmark_syntax_extension_set_can_contain_func(ext, can_contain);
    cmark_syntax_extension_set_postprocess_func(ext, postprocess);
    return ext;
}

// A ":" that only blanks or quote markers precede on its line.
bool may_hold_description_list(std::string_view text) {
    for (std::size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1)) {
        std::size_t i = at;
        while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '>')) --i;
        if (i == 0 || text[i - 1] == '\n') return true;
    }
    return false;
}

// Whether block may become a description list: a line after its first
// starts with ":". Anything but a paragraph as written may, for what it
// holds is not told yet.
bool may_be_description(cmark_node* block) {
    if (block->type != CMARK_NODE_PARAGRAPH) return true;
    const std::string_view lines(reinterpret_cast<const char*>(block->content.ptr),
                                 static_cast<std::size_t>(block->content.size));
    for (std::size_t at = lines.find('\n'); at != std::string_view::npos; at = lines.find('\n', at + 1)) {
        std::size_t i = at + 1;
        while (i < lines.size() && (lines[i] == ' ' || lines[i] == '\t')) ++i;
        if (i < lines.size() && lines[i] == ':') return true;
    }
    return false;
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    if (node->type == g_list) {
        out.cr();
        out.put(entering ? "<dl>\n" : "</dl>\n");
    } else if (node->type == g_term) {
        out.put(entering ? "<dt>" : "</dt>\n");
    } else if (node->type == g_details) {
        out.put(entering ? "<dd>" : "</dd>\n");
    } else {
        return false;
    }
    return true;
}

}  // namespace

extern const ExtensionRow description_list{create, may_hold_description_list, write_node, nullptr,
                                           may_be_description};

}  // namespace tl::render::ext
