// Each hostile input class renders in memory proportional to its size: the
// peak a render adds grows as the input does, and stays within a bound per
// input byte, so that a 64 MiB document fits beside the page. The
// bounds are what each class costs today with some room; a parse that holds
// more per byte than its class's bound is a regression.
#include "bench/render/hostile_inputs.h"
#include "bench/render/render_peak.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr std::size_t kSize = 512 * 1024;
// Peak bytes per input byte of the classes that hold one node per few input
// bytes no matter how they are parsed: 168 bytes a node.
constexpr double kDefaultBytesPerByte = 240;
// Classes whose text runs, brackets, table rows and plain lines are kept as
// few nodes.
const std::map<std::string, double>& tighter_bounds() {
    static const std::map<std::string, double> bounds = {
        {"link-brackets", 40},
        {"footnote-references", 60},
        {"autolink-www-underscore", 16},
        {"unclosed-dollars", 16},
        {"unclosed-paren-maths", 60},
        {"unclosed-maths-blocks", 60},
        {"one-long-line", 16},
        {"nul-bytes", 40},
        {"deep-quotes", 40},
        {"deep-lists", 16},
        {"backtick-runs", 16},
        {"narrow-table-rows", 40},
        {"table-pipeless-lines", 16},
        {"wide-header-short-rows", 30},
        {"wide-table", 50},
        {"short-paragraphs", 16},
        {"headings", 16},
        // Emphasis delimiters waiting for a closer: at most so many of them
        // hold their text and what follows in a paragraph read in parts.
        {"unclosed-emphasis", 16},
        {"unclosed-strong", 16},
        {"emphasis-closers", 16},
        {"emphasis-letters", 16},
        {"description-then-emphasis", 16},
        {"unclosed-superscript", 16},
        {"unclosed-strikethrough", 16},
        {"emphasis-before-links", 16},
        {"underscore-before-links", 16},
        {"strong-before-links", 16},
        {"strikethrough-before-links", 16},
        {"superscript-before-links", 16},
        {"emphasis-before-footnotes", 40},
        {"opener-before-all-links", 16},
        {"image-before-all-links", 16},
        {"list-items-of-links", 16},
        // Brackets waiting for a closer: at most so many are kept, and a
        // part may end before the oldest when it may still close.
        {"open-brackets", 16},
        {"nested-brackets", 16},
        {"link-openers", 16},
        {"image-brackets", 16},
        // A list's closed items are written before the list closes.
        {"list-items", 30},
        {"task-items", 40},
        {"loose-list-items", 16},
        // A quote's first paragraph is read in parts too.
        {"quoted-lines", 16},
        // Display formulas that never close are paragraphs read in parts.
        {"unclosed-maths-block", 16},
        {"unclosed-maths-block-in-quote", 16},
        // E-mail addresses are found as their text is written; the HTML of
        // "a@b.c " is six times its size.
        {"email-runs", 30},
        {"email-at-runs", 16},
    };
    return bounds;
}

class HostileClassMemory : public testing::TestWithParam<tl::bench::HostileClass> {};

TEST_P(HostileClassMemory, GrowsWithTheInputWithinItsBound) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory";
#endif
    // Three sizes: a linear cost adds the same for each step, whatever a
    // class's fixed part (a wide header) costs; a quadratic one adds 5/3 as
    // much for the second step as for the first.
    long peaks[3] = {};
    std::size_t largest = 0, output = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string text = GetParam().make(static_cast<std::size_t>(i + 1) * kSize);
        peaks[i] = tl::bench::peak_bytes_of([&] { tl::render::render_md(text); });
        ASSERT_GT(peaks[i], 0) << "no peak measured";
        largest = text.size();
        if (i == 2) output = tl::render::render_md(text).size();
    }
    const auto bounds = tighter_bounds();
    const auto tighter = bounds.find(GetParam().name);
    const double bound = tighter == bounds.end() ? kDefaultBytesPerByte : tighter->second;
    EXPECT_LE(static_cast<double>(peaks[2]) / static_cast<double>(largest), bound)
        << GetParam().name << " at " << largest << " bytes";
    // Page granularity and the allocator's own reserve blur steps of less
    // than a few megabytes, and the HTML grows by doubling its buffer, which
    // moves the peak by up to the HTML's size.
    double slack = static_cast<double>((2 << 20) + output);
    // A row as wide as a 10,000- or 50,000-column header is made nodes, one
    // row at a time, when it is written: a step of up to 12 MB whenever the
    // padding budget lets one more such row into the table.
    if (std::string(GetParam().name).rfind("wide-", 0) == 0) slack += 16 << 20;
    EXPECT_LE(static_cast<double>(peaks[2] - peaks[1]),
              1.3 * static_cast<double>(peaks[1] - peaks[0]) + slack)
        << GetParam().name << ": " << peaks[0] << ", " << peaks[1] << ", " << peaks[2] << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Render, HostileClassMemory, testing::ValuesIn(tl::bench::hostile_classes()),
                         [](const auto& info) { return tl::bench::identifier_of(info.param); });

}  // namespace
