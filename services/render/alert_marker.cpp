#include "services/render/alert_marker.h"

#include <cmark-gfm/node.h>

#include <array>
#include <string>

namespace tl::render {
namespace {

struct Marker {
    std::string_view text;
    std::string_view kind;
};

constexpr std::array<Marker, 5> kMarkers{{
    {"[!NOTE]", "note"},
    {"[!TIP]", "tip"},
    {"[!IMPORTANT]", "important"},
    {"[!WARNING]", "warning"},
    {"[!CAUTION]", "caution"},
}};

// The longest marker; a first line longer than this is no marker.
constexpr std::size_t kLongest = 12;

bool ends_line(cmark_node* node) {
    return node->type == CMARK_NODE_SOFTBREAK || node->type == CMARK_NODE_LINEBREAK;
}

}  // namespace

bool alert_marker_settled(cmark_node* paragraph) {
    std::size_t length = 0;
    for (cmark_node* node = paragraph->first_child; node && node != paragraph->last_child;
         node = node->next) {
        if (ends_line(node) || node->type != CMARK_NODE_TEXT) return true;
        length += static_cast<std::size_t>(node->as.literal.len);
        if (length > kLongest) return true;
    }
    return false;
}

std::string_view take_alert_marker(cmark_node* quote) {
    cmark_node* paragraph = quote->first_child;
    if (!paragraph || paragraph->type != CMARK_NODE_PARAGRAPH) return {};
    // The parser leaves the brackets and the exclamation mark as text nodes of
    // their own, so the line is gathered from consecutive text nodes.
    std::string line;
    cmark_node* node = paragraph->first_child;
    for (; node && !ends_line(node); node = node->next) {
        if (node->type != CMARK_NODE_TEXT) return {};
        line.append(reinterpret_cast<const char*>(node->as.literal.data),
                    static_cast<std::size_t>(node->as.literal.len));
        if (line.size() > kLongest) return {};
    }
    std::string_view kind;
    for (const Marker& marker : kMarkers) {
        if (line == marker.text) kind = marker.kind;
    }
    if (kind.empty()) return {};
    cmark_node* end = node ? node->next : nullptr;  // past the line break, if any
    for (cmark_node* gone = paragraph->first_child; gone != end;) {
        cmark_node* next = gone->next;
        cmark_node_free(gone);
        gone = next;
    }
    return kind;
}

}  // namespace tl::render
