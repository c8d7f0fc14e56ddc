// A paragraph of more than a few dozen kilobytes is written as several
// paragraphs, one after the other, each of about kParagraphPartBytes of HTML:
// the page lays out a paragraph as one block, and one of a megabyte (a single
// long line, or 150,000 links in a row) held its thread for over a minute.
// Parts end only between the paragraph's own inline children, or inside a
// long text of its own, so no element is cut.
#pragma once

#include "services/render/html_out.h"

#include <cmark-gfm.h>

#include <cstddef>
#include <string_view>

namespace tl::render {

inline constexpr std::size_t kParagraphPartBytes = 32 * 1024;
// Inside such a paragraph, a run of text with no space to break a line at is
// cut into parts of this size: the engine lays out an unbreakable run the
// slower the longer it is, and 32 KB of "(" or "[" took it about 0.2 s, so a
// megabyte of them held the page for 7 s.
inline constexpr std::size_t kUnbrokenPartBytes = 1024;

// A paragraph that only quotes hold (no list item, no alert) closes and
// opens its quotes again about this often between its parts, so the page
// gets blocks of its own to lay out one at a time: a megabyte of ">" is 128
// quotes around one paragraph, one block of the whole document.
inline constexpr std::size_t kQuotePartBytes = 32 * 1024;

class ParagraphParts {
public:
    // The writer has just opened a paragraph that it writes as <p>, inside
    // `quotes` plain quotes and nothing else (0 when anything else holds it).
    void opened(const HtmlOut& out, std::size_t quotes) {
        start_ = reopened_ = out.size();
        quotes_ = quotes;
    }

    // After node, written whole: ends the part there when it is long enough
    // and node is a direct child of such a paragraph with more to come.
    void after(HtmlOut& out, cmark_node* node);

    // Writes the text of node, ending parts inside it where it is long;
    // false when node is not a direct child of such a paragraph.
    bool write_text(HtmlOut& out, cmark_node* node, std::string_view text);

    // Inside the text of node, with more of it to come (after an address
    // written as a link): ends the part there when it is long enough and
    // node is a direct child of such a paragraph.
    void within(HtmlOut& out, cmark_node* node);

private:
    void end_part(HtmlOut& out);
    std::size_t start_ = 0;
    std::size_t reopened_ = 0;
    std::size_t quotes_ = 0;
};

}  // namespace tl::render
