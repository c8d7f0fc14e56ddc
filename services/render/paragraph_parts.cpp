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

// The end of a piece of text at most `at` bytes in, not inside a UTF-8 sequence.
std::size_t whole_characters(std::string_view text, std::size_t at) {
    std::size_t cut = at;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut > 0 ? cut : at;
}

// Whether text starts with more than kUnbrokenPartBytes of ASCII without a
// space, or of U+FFFD, which every NUL byte becomes: a run the engine cannot
// break a line in (64 MiB of NUL bytes were parts of 10,900 U+FFFD, each laid
// out in 160 ms). Runs of other scripts, Chinese say, break between characters.
bool starts_unbroken(std::string_view text) {
    if (text.size() <= kUnbrokenPartBytes) return false;
    for (std::size_t i = 0; i <= kUnbrokenPartBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ') return false;
        if (c < 0x80) continue;
        if (text.substr(i, 3) != "\xEF\xBF\xBD") return false;
        i += 2;
    }
    return true;
}

// Where the next part of a long text ends, or 0 when the rest is one part:
// after kUnbrokenPartBytes of an unbreakable run, else after a space near
// the part's size, or anywhere but inside a character.
std::size_t next_cut(std::string_view text) {
    if (starts_unbroken(text)) return whole_characters(text, kUnbrokenPartBytes);
    if (text.size() <= kParagraphPartBytes) return 0;
    const std::size_t cut = whole_characters(text, kParagraphPartBytes);
    const std::size_t space = text.rfind(' ', cut);
    if (space != std::string_view::npos && space + 256 > cut) return space + 1;
    return cut;
}

}  // namespace

void ParagraphParts::end_part(HtmlOut& out) {
    if (quotes_ == 0 || out.size() - reopened_ < kQuotePartBytes) {
        out.put(kBetweenParts);
    } else {
        out.put("</p>\n");
        for (std::size_t i = 0; i < quotes_; ++i) out.put("</blockquote>\n");
        for (std::size_t i = 0; i < quotes_; ++i) out.put("<blockquote>\n");
        out.put("<p>");
        reopened_ = out.size();
    }
    start_ = out.size();
}

void ParagraphParts::after(HtmlOut& out, cmark_node* node) {
    if (!cmark_node_next(node) || !written_as_p(cmark_node_parent(node))) return;
    if (out.size() - start_ < kParagraphPartBytes) return;
    end_part(out);
}

void ParagraphParts::within(HtmlOut& out, cmark_node* node) {
    if (!written_as_p(cmark_node_parent(node)) || out.size() - start_ < kParagraphPartBytes) return;
    end_part(out);
}

bool ParagraphParts::write_text(HtmlOut& out, cmark_node* node, std::string_view text) {
    if (!written_as_p(cmark_node_parent(node))) return false;
    if (text.size() <= kParagraphPartBytes) {
        out.text(text);
        return true;
    }
    while (const std::size_t cut = next_cut(text)) {
        out.text(text.substr(0, cut));
        text.remove_prefix(cut);
        end_part(out);
    }
    out.text(text);
    return true;
}

}  // namespace tl::render
