// Text that makes the parser work hard (many pending brackets, deep markers,
// wide tables) still renders as written: code, link text and destinations and
// maths keep every character, and a wide table stays a table. The bounds that
// keep such text linear must cap the parser's work, never edit the text.
#include "services/render/html_escape.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tl::render::render_md;

std::string repeat(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

std::string escaped(const std::string& text) {
    std::string out;
    tl::render::append_escaped(out, text);
    return out;
}

// Interval notation leaves every "[" pending until the paragraph ends.
const std::string kIntervals = repeat("[1, 2) ", 150);
// One line of minified JSON with deeply nested arrays.
const std::string kJsonLine = "{\"m\":" + repeat("[", 200) + "1" + repeat("]", 200) + "}";
const std::string kBrackets = repeat("[", 200);
const std::string kQuoteMarkers = repeat(">", 200);
const std::string kSpacedMarkers = repeat("> ", 200);

struct KeptCase {
    const char* name;
    std::string markdown;
    std::vector<std::string> present;  // substrings the output must contain
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

std::string table(int columns) {
    const std::string header = "|" + repeat(" h |", columns), delimiter = "|" + repeat("---|", columns),
                      row = "|" + repeat(" c |", columns);
    return header + "\n" + delimiter + "\n" + row + "\n";
}

const KeptCase kCases[] = {
    {"code_span_after_pending_brackets", kIntervals + "then `a[0]` ends.", {"<code>a[0]</code> ends."}},
    {"link_after_pending_brackets",
     kIntervals + "see [link](http://x) now.",
     {" see <a href=\"http://x\">link</a> now."}},
    {"image_after_pending_image_openers",
     repeat("![a ", 150) + "![pic](p.png) and `b[1]`",
     {"<img src=\"p.png\" alt=\"pic\" /> and <code>b[1]</code>"}},
    {"autolink_destination_after_pending_brackets",
     kIntervals + "<http://h/[x]>",
     {"<a href=\"http://h/%5Bx%5D\">http://h/[x]</a>"}},
    {"maths_after_pending_brackets",
     kIntervals + "$f([a, b]) = [x]$",
     {"<span class=\"math-inline\">$f([a, b]) = [x]$</span>"}},
    {"fenced_json_line",
     "```json\n" + kJsonLine + "\n```\n",
     {"<pre><code class=\"language-json\">" + escaped(kJsonLine) + "\n</code></pre>"}},
    {"indented_bracket_line", "    " + kBrackets + "\n", {"<pre><code>" + kBrackets + "\n</code></pre>"}},
    {"fenced_quote_markers",
     "```\n" + kQuoteMarkers + "\n```\n",
     {"<pre><code>" + escaped(kQuoteMarkers) + "\n</code></pre>"}},
    {"indented_quote_markers",
     "    " + kSpacedMarkers + "\n",
     {"<pre><code>" + escaped(kSpacedMarkers) + "\n</code></pre>"}},
    {"fenced_list_markers",
     "~~~\n" + repeat("- ", 200) + "x\n~~~\n",
     {"<pre><code>" + repeat("- ", 200) + "x\n</code></pre>"}},
    // Written as tables of 128 columns each, one under the other.
    {"wide_table", table(300), {"<table>", repeat("<th>h</th>\n", 128), repeat("<td>c</td>\n", 128)}},
    // Past the nesting bound the rest of the line is text, without a
    // character added: 128 quotes, then the remaining markers as typed.
    {"deep_quote_markers_stay_text",
     kSpacedMarkers + "a\n",
     {repeat("<blockquote>\n", 128) + "<p>" + escaped(repeat("> ", 71)) + "&gt; a</p>"}},
};

class HostileTextKept : public testing::TestWithParam<KeptCase> {};

TEST_P(HostileTextKept, RendersAsWritten) {
    const KeptCase& c = GetParam();
    const std::string html = render_md(c.markdown);
    for (const std::string& s : c.present)
        EXPECT_NE(html.find(s), std::string::npos) << "missing " << s << " in\n" << html;
    EXPECT_EQ(html.find('\\'), std::string::npos) << "a backslash the text does not hold:\n" << html;
}

INSTANTIATE_TEST_SUITE_P(Render, HostileTextKept, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
