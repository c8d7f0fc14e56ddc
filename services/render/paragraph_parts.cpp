#include "services/render/paragraph_parts.h"

namespace tl::render {
namespace {

constexpr std::string_view kBetweenParts = "</p>\n<p>";

// A paragraph the writer opens with <p>: not one of a tight list's items.
bool written_as_p(cmark_node* paragraph) {
    if (!paragraph || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH) return false;
    cmark_node* item = cmark_node_parent(paragraph);
    cmark_node* list = item ? cmark_node_parent(item) : nullptr;
    return !(list && cmark_node_get_type(list) == CMARK_NODE_LIST && cmark_node_get_list_tight(list));
}

// The end of a piece of text at most `at` bytes in, not inside a UTF-8
// sequence, after a space where one is near.
std::size_t cut_before(std::string_view text, std::size_t at) {
    std::size_t cut = at;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    const std::size_t space = text.rfind(' ', cut);
    if (space != std::string_view::npos && space + 256 > cut) return space + 1;
    return cut > 0 ? cut : at;
}

}  // namespace

void ParagraphParts::after(HtmlOut& out, cmark_node* node) {
    if (!cmark_node_next(node) || !written_as_p(cmark_node_parent(node))) return;
    if (out.size() - start_ < kParagraphPartBytes) return;
    out.put(kBetweenParts);
    start_ = out.size();
}

bool ParagraphParts::write_text(HtmlOut& out, cmark_node* node, std::string_view text) {
    if (!written_as_p(cmark_node_parent(node))) return false;
    while (text.size() > kParagraphPartBytes) {
        const std::size_t cut = cut_before(text, kParagraphPartBytes);
        out.text(text.substr(0, cut));
        text.remove_prefix(cut);
        out.put(kBetweenParts);
        start_ = out.size();
    }
    out.text(text);
    return true;
}

}  // namespace tl::render
