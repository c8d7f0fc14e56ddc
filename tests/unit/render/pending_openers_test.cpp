// Emphasis delimiters and link brackets wait in a paragraph for their
// closers, up to a bound: past it the emphasis read so far is still made,
// and only openers left over that long become plain text.
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string repeat(std::string_view unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

std::size_t count(const std::string& html, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
}

struct PendingCase {
    const char* name;
    std::string markdown;
    std::string_view element;  // the opening tag counted
    std::size_t count;
};

void PrintTo(const PendingCase& c, std::ostream* os) {
    *os << c.name;
}

class PendingOpeners : public testing::TestWithParam<PendingCase> {};

TEST_P(PendingOpeners, CloseWhileWithinTheirBound) {
    const std::string html = tl::render::render_md(GetParam().markdown);
    EXPECT_EQ(count(html, GetParam().element), GetParam().count) << html.substr(0, 200);
    EXPECT_EQ(count(html, "<em>"), count(html, "</em>"));
    EXPECT_EQ(count(html, "<a "), count(html, "</a>"));
}

const PendingCase kCases[] = {
    // Matched pairs never count against the bound, however many.
    {"many_pairs", repeat("*a* ", 5000), "<em>", 5000},
    {"many_touching_pairs", repeat("*a", 5000), "<em>", 2500},
    // The newest openers still wait: the last of thousands closes.
    {"last_of_many_openers", repeat("*a ", 5000) + "b*", "<em>", 1},
    {"pairs_after_many_openers", repeat("_a ", 5000) + repeat("*b* ", 100), "<em>", 100},
    // An opener a few hundred others stand over still closes; one that
    // thousands do is plain text by then.
    {"opener_under_hundreds", "*x " + repeat("_y ", 500) + "z*", "<em>", 1},
    {"opener_under_thousands", "*x " + repeat("_y ", 5000) + "z*", "<em>", 0},
    // Inside a link the emphasis is the link text's own.
    {"link_after_many_openers", repeat("*a ", 3000) + "[*b*](u) c*", "<em>", 2},
    // Brackets likewise: the innermost of thousands still closes, and so
    // does the outermost of hundreds, but not of thousands.
    {"last_of_many_brackets", repeat("[", 5000) + "a](u)", "<a ", 1},
    {"last_of_many_images", repeat("![", 5000) + "a](u)", "<img ", 1},
    {"bracket_under_hundreds", repeat("[", 500) + "a" + repeat("]", 499) + "](u)", "<a href=\"u\">[[", 1},
    {"bracket_under_thousands", repeat("[", 5000) + "a" + repeat("]", 4999) + "](u)", "<a ", 0},
    {"links_after_many_brackets", repeat("![", 3000) + repeat("[a](b) ", 100), "<a ", 100},
    // An opener closes across a few kilobytes of its paragraph, not across a
    // hundred; emphasis made before then stays.
    {"emphasis_across_kilobytes", "*x " + repeat("[a](b) ", 1000) + "y*", "<em>", 1},
    {"emphasis_across_100_kilobytes", "*x " + repeat("[a](b) ", 15000) + "y*", "<em>", 0},
    {"emphasis_before_100_kilobytes", "*x* " + repeat("[a](b) ", 15000), "<em>", 1},
    {"image_across_kilobytes", "![x " + repeat("[a](b) ", 1000) + "](i.png)", "<img ", 1},
    {"image_across_100_kilobytes", "![x " + repeat("[a](b) ", 15000) + "](i.png)", "<img ", 0},
};

INSTANTIATE_TEST_SUITE_P(Render, PendingOpeners, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
