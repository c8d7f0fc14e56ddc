/*
 * Cuts a candidate link back from its end and builds the link node with its text child.
 */
#include "services/render/ext/autolink_common.h"

#include <cstring>

namespace tl::render::ext {
namespace {

bool is_trailing_punct(std::uint8_t c) {
    // strchr also matches the NUL that ends its set, so without the first test a zero byte would
    // count as punctuation.
    return c != 0 && std::strchr("?!.,:*_~'\"", c) != nullptr;
}

}  // namespace

std::size_t trim_link_end(const std::uint8_t* p, std::size_t end) {
    if (const void* lt = std::memchr(p, '<', end))
        end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lt) - p);
    // Counted once, after the "<" cut; the loop below then only lowers closing, as it never
    // removes a "(".
    std::size_t opening = 0, closing = 0;
    for (std::size_t i = 0; i < end; ++i) {
        opening += p[i] == '(';
        closing += p[i] == ')';
    }
    while (end > 0) {
        const std::uint8_t c = p[end - 1];
        if (is_trailing_punct(c)) {
            --end;
        } else if (c == ';') {
            std::size_t start = end - 1;
            while (start > 0 && is_ascii_alpha(p[start - 1])) --start;
            // For "a&amp;" end is 6 and start stops at 2, so end becomes 1; for "a;" only the
            // semicolon goes.
            end = (start > 0 && start < end - 1 && p[start - 1] == '&') ? start - 1 : end - 1;
        } else if (c == ')' && closing > opening) {
            --end;
            --closing;
        } else {
            break;
        }
    }
    return end;
}

cmark_node* make_link(const std::string& url, std::string_view text) {
    cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
    cmark_node_set_url(link, url.c_str());
    cmark_node* label = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(label, std::string(text).c_str());
    cmark_node_append_child(link, label);
    return link;
}

}  // namespace tl::render::ext
