// The HTML shapes the reader page depends on, one row per feature of the
// renderer's fixed configuration and per edge case worth pinning down.
#include "services/render/paragraph_parts.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using tl::render::render_md;

// One row of the three tables below: a markdown text and what its HTML must and must not hold. The
// substrings are looked up one by one, so their order in the output is not checked. A row that
// cares about order or nesting puts the whole stretch into one string, as the list and table rows
// do.
struct ShapeCase {
    // Becomes part of the test's name, so it may hold only ASCII letters, digits and underscores,
    // and must be unique within its table.
    const char* name;
    // A C string ends at its first NUL, so input that contains NUL bytes cannot be a row here; the
    // long-paragraph test below builds such input as a std::string.
    const char* markdown;
    std::vector<std::string> present;  // substrings the output must contain
    // Matched anywhere in the HTML, tags and attributes included. A short entry such as "~" or
    // "id=" therefore works only if nothing else in the row's output can contain it.
    std::vector<std::string> absent;   // substrings it must not contain
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. Without it
// the parameter would be printed as the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state: each row is a test of its own, and all three tables run through the one body
// below.
class Shapes : public testing::TestWithParam<ShapeCase> {};

// Uses EXPECT rather than ASSERT so that one run reports every substring that is wrong in a row,
// each with the full HTML. An empty list simply checks nothing.
TEST_P(Shapes, RenderAsThePageExpects) {
    const ShapeCase& c = GetParam();
    const std::string html = render_md(c.markdown);
    for (const std::string& s : c.present)
        EXPECT_NE(html.find(s), std::string::npos) << "missing " << s << " in\n" << html;
    // Catches what a present substring cannot: output that is right but has something extra beside
    // it. In display_block_edges, for example, "g\n" shows that the formula of the footnote nobody
    // refers to is not written.
    for (const std::string& s : c.absent)
        EXPECT_EQ(html.find(s), std::string::npos) << "unexpected " << s << " in\n" << html;
}

// Configuration: each feature on or off as fixed.
const ShapeCase kConfiguration[] = {
    {"core_headings_setext", "Title\n=====\n\nSub\n---\n", {"<h1>Title</h1>", "<h2>Sub</h2>"}, {"id="}},
    {"core_quote_list_code",
     "> q\n\n1. a\n2. b\n\nend\n\n    code\n",
     {"<blockquote>\n<p>q</p>", "<ol>\n<li>a</li>", "<pre><code>code\n</code></pre>"},
     {}},
    {"core_entities_escapes_hard_break", "&copy; \\*x\\* a  \nb", {"\xC2\xA9 *x* a<br />\nb"}, {}},
    {"ordered_list_start", "3. c\n4. d\n", {"<ol start=\"3\">"}, {}},
    {"table_with_alignment",
     "| a | b | c |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n",
     {"<table>", "<thead>", "<th align=\"left\">a</th>", "<th align=\"center\">b</th>",
      "<th align=\"right\">c</th>", "<tbody>", "<td align=\"right\">3</td>"},
     {}},
    {"strikethrough", "~~gone~~", {"<del>gone</del>"}, {"~"}},
    {"autolink_www",
     "see www.example.com now",
     {"<a href=\"http://www.example.com\">www.example.com</a>"},
     {}},
    {"autolink_scheme",
     "see https://example.com/a?b=1 now",
     {"<a href=\"https://example.com/a?b=1\">https://example.com/a?b=1</a>"},
     {}},
    {"autolink_email",
     "write to me@example.org.",
     {"<a href=\"mailto:me@example.org\">me@example.org</a>."},
     {}},
    {"autolink_trailing_paren", "(see www.a.com/x)", {"<a href=\"http://www.a.com/x\">www.a.com/x</a>)"}, {}},
    {"task_items",
     "- [ ] open\n- [x] done\n",
     {"<li><input type=\"checkbox\" disabled=\"\" /> open</li>",
      "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>"},
     {"class="}},
    {"superscript", "2^10^", {"2<sup>10</sup>"}, {"^"}},
    {"superscript_not_footnote", "a[^n]\n\n[^n]: x\n", {"class=\"footnote-ref\""}, {"<sup>n"}},
    {"description_list",
     "Term\n: one\n: two\n",
     {"<dl>\n<dt>Term</dt>\n<dd>one</dd>\n<dd>two</dd>\n</dl>"},
     {"<p>"}},
    {"raw_html_escaped",
     "<b>x</b> <span onclick=\"f()\">y</span>",
     {"&lt;b&gt;x&lt;/b&gt;", "&lt;span onclick=&quot;f()&quot;&gt;"},
     {"<b>", "<span"}},
    {"unsafe_url_removed",
     "[a](javascript:alert(1)) ![i](vbscript:x) [f](FILE:///etc/passwd)",
     {"<a href=\"\">a</a>", "<img src=\"\" alt=\"i\" />", "<a href=\"\">f</a>"},
     {"javascript", "vbscript", "FILE"}},
    {"soft_break_is_newline", "one\ntwo", {"<p>one\ntwo</p>"}, {"<br"}},
    {"no_sourcepos", "# h\n\npara", {}, {"data-sourcepos"}},
    {"no_smart_punctuation",
     "\"quoted\" -- dash ... 'single'",
     {"&quot;quoted&quot; -- dash ... 'single'"},
     {"\xE2\x80\x9C", "\xE2\x80\x94", "\xE2\x80\xA6"}},
    {"code_class_first_word_only",
     "```js title=\"x\"\nlet a;\n```\n",
     {"<pre><code class=\"language-js\">let a;\n</code></pre>"},
     {"title", "<pre class", "lang="}},
    {"off_inline_footnote_subscript_mark_spoiler",
     "^[inline] ~sub~ ==mark== ||spoiler|| [[wiki]] $x$",
     {"==mark==", "||spoiler||", "[[wiki]]", "$x$"},
     {"<mark", "<sub"}},
    {"off_tag_filter_still_escaped", "<title>x</title>", {"&lt;title&gt;"}, {"<title>"}},
    {"off_heading_anchor", "## Two", {"<h2>Two</h2>"}, {"<a", "id="}},
};
// The prefix, here Configuration, goes in front of the fixture's name and keeps the tables apart,
// so two tables may share a row name. The lambda replaces the default numbering, so a failing test
// is named after its row.
INSTANTIATE_TEST_SUITE_P(Configuration, Shapes, testing::ValuesIn(kConfiguration),
                         [](const auto& info) { return std::string(info.param.name); });

// The shapes the page's enhancements rely on.
const ShapeCase kPageShapes[] = {
    {"fence_language_first_word",
     "```js title\nx < 1\n```\n",
     {"<pre><code class=\"language-js\">x &lt; 1\n</code></pre>"},
     {}},
    {"fence_without_info", "```\nx\n```\n", {"<pre><code>x\n</code></pre>"}, {"class"}},
    {"indented_code", "    x\n", {"<pre><code>x\n</code></pre>"}, {"class"}},
    {"math_fence",
     "```math\na^2\n```\n",
     {"<code class=\"language-math\" data-math-style=\"display\">a^2\n</code>"},
     {}},
    {"math_fence_needs_exact_info",
     "```math extra\nx\n```\n",
     {"class=\"language-math\""},
     {"data-math-style"}},
    {"headings_1_to_6",
     "# 1\n## 2\n### 3\n#### 4\n##### 5\n###### 6\n",
     {"<h1>1</h1>", "<h2>2</h2>", "<h3>3</h3>", "<h4>4</h4>", "<h5>5</h5>", "<h6>6</h6>"},
     {"id="}},
    {"image_with_title",
     "![An *x* image](pic.png \"Title\")",
     {"<img src=\"pic.png\" alt=\"An x image\" title=\"Title\" />"},
     {}},
    {"link_with_title", "[t](https://e.com/a \"T\")", {"<a href=\"https://e.com/a\" title=\"T\">t</a>"}, {}},
    {"footnote_reference_and_section",
     "Text[^note].\n\n[^note]: The note.\n",
     {"<sup class=\"footnote-ref\"><a href=\"#fn-note\" id=\"fnref-note\">1</a></sup>",
      "<section class=\"footnotes\" data-footnotes>\n<ol>\n<li id=\"fn-note\">",
      "<a href=\"#fnref-note\" class=\"footnote-backref\">\xE2\x86\xA9</a>"},
     {}},
    {"front_matter_is_a_table_of_keys",
     "---\ntitle: T & U\ntags: [a, b]\n---\n# Body\n",
     {"<table class=\"front-matter\">\n<tbody>\n<tr>\n<th>title</th>\n<td>T &amp; "
      "U</td>\n</tr>\n<tr>\n<th>tags</th>\n"
      "<td>[a, b]</td>\n</tr>\n</tbody>\n</table>\n<h1>Body</h1>"},
     {"<hr", "<h2>"}},
    {"front_matter_closed_by_dots", "---\nkey: v\n...\ntext\n", {"<td>v</td>", "<p>text</p>"}, {"<hr"}},
    {"front_matter_only_at_the_start",
     "intro\n\n---\ntitle: T\n---\n",
     {"<hr />", "<h2>title: T</h2>"},
     {"front-matter"}},
    {"rule_and_setext_heading_stay_markdown",
     "---\nFoo\n---\nBar\n",
     {"<hr />", "<h2>Foo</h2>"},
     {"front-matter"}},
    {"unclosed_front_matter_stays_markdown",
     "---\ntitle: T\n",
     {"<hr />", "<p>title: T</p>"},
     {"front-matter"}},
    {"formulas_marked_as_typed_prices_text",
     "Cost $5 and $x^2$ and $$\\frac{a}{b}$$ \\(y\\) $a^b$",
     {"Cost $5 and <span class=\"math-inline\">$x^2$</span> and <span "
      "class=\"math-display\">$$\\frac{a}{b}$$</span> "
      "(y) <span class=\"math-inline\">$a^b$</span>"},
     {"<sup>"}},
    // Display blocks: Windows line ends, a tight item, a footnote, and one in a
    // footnote nobody refers to (its blocks are freed before the formulas are
    // written), a table row's line, an indented "$$" that stays code.
    {"display_block_edges",
     "$$\r\n- a\r\n$$\r\n\n- x\n  $$\n  # y\n  $$\n- z\n\nN[^1].\n\n[^1]: $$\n    f\n    $$\n\n"
     "[^2]: $$\n    g\n    $$\n\n| a |\n|---|\n| b |\n$$\nc\n$$\n\n    $$\n    d\n",
     {"<p><span class=\"math-display\">$$\n- a\n$$</span></p>",
      "<li>x<span class=\"math-display\">$$\n# y\n$$</span></li>\n<li>z</li>",
      "<p><span class=\"math-display\">$$\nf\n$$</span> <a href=\"#fnref-1\"",
      "</table>\n<p><span class=\"math-display\">$$\nc\n$$</span></p>", "<pre><code>$$\nd\n</code></pre>"},
     {"g\n", "\r", "<ul>\n<li>a"}},
};
// A table runs only through an instantiation like this one. A further table needs its own, with a
// prefix not yet used for this fixture.
INSTANTIATE_TEST_SUITE_P(PageShapes, Shapes, testing::ValuesIn(kPageShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Edge cases.
const ShapeCase kEdges[] = {
    {"inline_bold_tag_escaped_in_p",
     "a <b>bold</b> word",
     {"<p>a &lt;b&gt;bold&lt;/b&gt; word</p>"},
     {"<b>"}},
    {"div_line_escaped", "<div>\nx\n</div>\n", {"&lt;div&gt;"}, {"<div"}},
    {"javascript_link_empty_href", "[x](javascript:alert(1))", {"<a href=\"\">x</a>"}, {}},
    {"javascript_mixed_case_and_entity",
     "[x](JaVaScRiPt:alert(1)) [y](&#106;avascript:alert(1))",
     {"<a href=\"\">x</a>", "<a href=\"\">y</a>"},
     {"alert"}},
    {"data_png_kept", "![p](data:image/png;base64,iVBO)", {"<img src=\"data:image/png;base64,iVBO\""}, {}},
    {"data_html_removed",
     "[p](data:text/html;base64,PHNjcmlwdD4=) ![s](data:image/svg+xml;base64,PHN2Zz4=)",
     {"<a href=\"\">p</a>", "<img src=\"\""},
     {"data:"}},
    {"mermaid_class_unchanged",
     "```Mermaid\ngraph TD\n```\n",
     {"class=\"language-Mermaid\""},
     {"language-mermaid"}},
    {"double_tilde_del", "~~x~~", {"<del>x</del>"}, {}},
    {"single_caret_sup", "^x^", {"<sup>x</sup>"}, {}},
    {"footnote_referenced_twice",
     "a[^1] b[^1]\n\n[^1]: n\n",
     {"id=\"fnref-1\">1</a>", "id=\"fnref-1-2\">1</a>", "<li id=\"fn-1\">"},
     {"fnref-1-3"}},
    {"alert_marker_makes_callout",
     "> [!NOTE]\n> Be careful.\n",
     {"<div class=\"alert alert-note\">\n<p class=\"alert-title\">Note</p>\n<p>Be careful.</p>\n</div>"},
     {"blockquote", "[!NOTE]"}},
    {"quote_starting_with_other_text_unchanged",
     "> Mind [!NOTE]\n> Be careful.\n",
     {"<blockquote>\n<p>Mind [!NOTE]\nBe careful.</p>\n</blockquote>"},
     {"class"}},
    {"h2_without_id", "## Section", {"<h2>Section</h2>"}, {"id="}},
    {"image_path_spaces_non_ascii",
     "![i](<my pics/\xC3\xBC\xE5\x9B\xBE.png>)",
     {"src=\"my%20pics/%C3%BC%E5%9B%BE.png\""},
     {}},
    {"description_list_in_list_and_quote",
     "- Term\n  : in a list\n\n> Q\n> : quoted\n",
     {"<li>\n<dl>\n<dt>Term</dt>\n<dd>in a list</dd>", "<blockquote>\n<dl>\n<dt>Q</dt>\n<dd>quoted</dd>"},
     {}},
    {"description_list_needs_second_line",
     "Term\nnot a definition\n: late\n",
     {"<p>Term\nnot a definition\n: late</p>"},
     {"<dl>"}},
    {"table_cell_unsafe_link",
     "| a |\n|---|\n| [x](javascript:y) |\n",
     {"<td><a href=\"\">x</a></td>"},
     {"javascript"}},
};
INSTANTIATE_TEST_SUITE_P(Edges, Shapes, testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the places where a substring starts. The search goes on one byte after each match, so
// overlapping matches count too: "aa" occurs twice in "aaa". The tags and characters counted below
// cannot overlap themselves, so for them this is the plain number of occurrences.
std::size_t count(const std::string& html, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
}

TEST(RenderMd, ALongTableIsWrittenInPartsOfFiveHundredRowsEveryRowKept) {
    std::string markdown = "| h | i |\n|---|:-:|\n";
    // 1,201 rows are one more than a round number of 1,200, so the last part is neither full nor
    // empty: 500 + 500 + 201 rows make the three tables expected below.
    for (int i = 0; i < 1201; ++i) markdown += "| r" + std::to_string(i) + " | x |\n";
    const std::string html = render_md(markdown);
    EXPECT_EQ(count(html, "<table>"), 3u);
    EXPECT_EQ(count(html, "</table>"), 3u);
    EXPECT_EQ(count(html, "<tbody>"), 3u);
    // Only the first part carries the header; the later ones start straight with their body.
    EXPECT_EQ(count(html, "<thead>"), 1u);
    EXPECT_EQ(count(html, "<td>r"), 1201u);
    // Alignment comes from the delimiter row, which the later parts do not show, yet their cells
    // must still have it. The first column has none, which is why its cells are counted as a bare
    // "<td>r" above.
    EXPECT_EQ(count(html, "<td align=\"center\">x</td>"), 1201u);
    // Each part holds its rows in order: the second starts at row 500.
    EXPECT_NE(html.find("</tbody>\n</table>\n<table>\n<tbody>\n<tr>\n<td>r500</td>"), std::string::npos);
    // A table of exactly one part is one table.
    EXPECT_EQ(count(render_md("| h |\n|---|\n| a |\n"), "<table>"), 1u);
}

// A table of `columns` columns and `rows` body rows; cell r<row>c<column>.
std::string grid(int columns, int rows) {
    // Both are filled in the same loop because a header row makes a table only if the delimiter
    // row has as many cells. grid(2, 1) gives "|h0|h1|", "|-|-|" and "|r0c0|r0c1|", each on its
    // own line.
    std::string markdown, delimiter;
    for (int c = 0; c < columns; ++c) {
        markdown += "|h" + std::to_string(c);
        delimiter += "|-";
    }
    markdown += "|\n" + delimiter + "|\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) markdown += "|r" + std::to_string(r) + "c" + std::to_string(c);
        markdown += "|\n";
    }
    return markdown;
}

TEST(RenderMd, AWideTableIsWrittenInPartsOfBoundedCellsEveryCellKeptInOrder) {
    // Fewer rows a part the more columns: 100 columns, 40 rows a part. Past
    // 128 columns, each part is also written as tables of 128 columns side by
    // side, one under the other: 1,200 columns, 3 rows a part, 10 tables a
    // part, the header over each of the first part's.
    const std::string narrow = render_md(grid(100, 100));
    // Five rows at three a part make two parts, of three rows and two. 1,200 columns at 128 a
    // table make ten tables, nine full ones and a last one of 1,200 - 9 * 128 = 48 columns. That
    // is 20 tables, of which the first ten have a header.
    const std::string wide = render_md(grid(1200, 5));
    // Points at the two HTML strings instead of copying them. The narrow grid's 100 rows at 40 a
    // part give three tables (40 + 40 + 20) and 100 * 100 cells; the wide one has 1,200 * 5 cells.
    const std::pair<const std::string*, std::vector<std::pair<std::string, std::size_t>>> counts[] = {
        {&narrow, {{"<table>", 3}, {"</table>", 3}, {"<thead>", 1}, {"<td>r", 10000}}},
        {&wide, {{"<table>", 20}, {"</table>", 20}, {"<thead>", 10}, {"<th>h", 1200}, {"<td>r", 6000}}},
    };
    for (const auto& [html, expected] : counts)
        for (const auto& [what, n] : expected) EXPECT_EQ(count(*html, what), n) << what;
    // The second part begins at row 40 and has no header of its own, as in the long table above.
    EXPECT_NE(narrow.find("</tbody>\n</table>\n<table>\n<tbody>\n<tr>\n<td>r40c0</td>"), std::string::npos);
    // The four seams, in order: from the first table's header to its body; from columns 0-127 of
    // the first part to the table under it, which has its own header from h128; from the first
    // part's last cell to the second part, without a header; and the end of the last row. Counts
    // alone would not notice cells written in the wrong order.
    for (const char* seam : {
             "<th>h127</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>r0c0</td>",
             "<td>r2c127</td>\n</tr>\n</tbody>\n</table>\n<table>\n<thead>\n<tr>\n<th>h128</th>",
             "<td>r2c1199</td>\n</tr>\n</tbody>\n</table>\n<table>\n<tbody>\n<tr>\n<td>r3c0</td>",
             "<td>r4c1199</td>\n</tr>\n</tbody>\n</table>\n",
         })
        EXPECT_NE(wide.find(seam), std::string::npos) << seam;
}

// 1,001 items make parts of 500, 500 and 1, so the last part is the smallest there can be.
TEST(RenderMd, ALongListIsWrittenInPartsOfFiveHundredItemsNumberedOn) {
    std::string tasks, numbered;
    for (int i = 0; i < 1001; ++i) {
        tasks += "- [ ] t" + std::to_string(i) + "\n";
        // Numbering starts at 3 rather than 1 so that the first part needs a start attribute too,
        // and a later part that counted from 1 would be noticed.
        numbered += std::to_string(i + 3) + ". n\n";
    }
    const std::string task_html = render_md(tasks);
    EXPECT_EQ(count(task_html, "<ul>"), 3u);
    EXPECT_EQ(count(task_html, "</ul>"), 3u);
    EXPECT_EQ(count(task_html, "<li><input type=\"checkbox\""), 1001u);
    // The second part starts at item 500, counted from zero, and its items stay tight: the
    // checkbox follows the <li> with no <p> between them.
    EXPECT_NE(task_html.find("</ul>\n<ul>\n<li><input type=\"checkbox\" disabled=\"\" /> t500</li>"),
              std::string::npos)
        << task_html.substr(0, 300);
    const std::string numbered_html = render_md(numbered);
    EXPECT_EQ(count(numbered_html, "<li>n</li>"), 1001u);
    EXPECT_NE(numbered_html.find("<ol start=\"3\">"), std::string::npos);
    // A later part starts at the list's first number plus the items already written: 3 + 500 =
    // 503, then 3 + 1,000 = 1003 for the single item left.
    EXPECT_NE(numbered_html.find("</ol>\n<ol start=\"503\">"), std::string::npos);
    EXPECT_NE(numbered_html.find("</ol>\n<ol start=\"1003\">"), std::string::npos);
    // Nested lists count their own items.
    EXPECT_EQ(render_md("- a\n  - b\n- c\n"),
              "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n<li>c</li>\n</ul>\n");
}

TEST(RenderMd, AVeryLongParagraphIsWrittenInPartsNoElementCut) {
    std::string links;
    // 140,000 bytes without a space or a line break, so a part can end only between elements. An
    // asterisk between two links can both open and close emphasis, so the links also lie inside
    // other elements.
    for (int i = 0; i < 20000; ++i) links += "*[a](b)";
    const std::string html = render_md(links);
    // Only a lower limit, since where a part may end depends on the elements around that place.
    // The exact checks are that paragraphs balance and that every link is found whole; a link cut
    // in two would not match the full string.
    EXPECT_GT(count(html, "<p>"), 3u);
    EXPECT_EQ(count(html, "<p>"), count(html, "</p>"));
    EXPECT_EQ(count(html, "<a href=\"b\">a</a>"), 20000u);
    EXPECT_EQ(html.find("</p>\n<p></a>"), std::string::npos);

    // One long line: parts end after a space, or anywhere but inside a character.
    std::string words;
    while (words.size() < 100000) words += "word 语 ";
    const std::string text_html = render_md(words);
    EXPECT_GT(count(text_html, "</p>\n<p>"), 2u);
    // The space a part ends after is kept, so no text is lost at a seam. A part may also begin
    // with the other word, so one seam in front of "word" is enough.
    EXPECT_NE(text_html.find(" </p>\n<p>word"), std::string::npos);
    std::string letters(100000, 'a');
    // The number of parts expected below is the length divided by the part size, rounded up by
    // adding the size less one first. With a size of 1,024, for example, 100,000 letters would
    // make 98 parts, the last of 672 bytes.
    const std::string letters_html = render_md(letters + "\n");
    // The paragraph tags contain no letter "a", so every match is a letter of the input: none is
    // lost or doubled at a seam.
    EXPECT_EQ(count(letters_html, "a"), 100000u + 0);
    // A run with no space to break a line at goes in parts of a kilobyte:
    // the engine lays out one unbreakable run the slower the longer it is.
    EXPECT_EQ(count(letters_html, "<p>"),
              (100000u + tl::render::kUnbrokenPartBytes - 1) / tl::render::kUnbrokenPartBytes);
    const std::string brackets(100000, '(');
    // Finding the string at position 0 fixes the length of the first part exactly: the closing tag
    // must follow the last bracket that fits, and the next part must go on with another.
    EXPECT_EQ(render_md(brackets + "\n")
                  .find("<p>" + std::string(tl::render::kUnbrokenPartBytes, '(') + "</p>\n<p>("),
              0u);
    // So does a run of U+FFFD, which NUL bytes become, cut between whole characters.
    const std::string replacement = "\xEF\xBF\xBD";
    std::string replacements;
    // Each U+FFFD takes three bytes, and the division drops the remainder: a size of 1,024 would
    // hold 341 characters, or 1,023 bytes. The limit thus applies to the bytes written, not to the
    // single NUL bytes read.
    for (std::size_t i = 0; i < tl::render::kUnbrokenPartBytes / 3; ++i) replacements += replacement;
    // The string is built from a count because a literal would end at its first NUL.
    const std::string nuls_html = render_md(std::string(100000, '\0') + "\n");
    EXPECT_EQ(count(nuls_html, replacement), 100000u);
    EXPECT_EQ(nuls_html.find("<p>" + replacements + "</p>\n<p>" + replacement), 0u);
    // Below the paragraph's part size a long run stays whole.
    EXPECT_EQ(render_md(std::string(5000, '(') + "\n"), "<p>" + std::string(5000, '(') + "</p>\n");

    // Short paragraphs and tight lists are left alone.
    EXPECT_EQ(render_md("one *two* three\n"), "<p>one <em>two</em> three</p>\n");
}

TEST(RenderMd, AVeryLongParagraphInQuotesReopensThemBetweenParts) {
    // Two quotes around 400 KB of words: blocks of their own for the page,
    // every word kept, every quote closed.
    std::string words = "> > ";
    while (words.size() < 400000) words += "word ";
    const std::string html = render_md(words + "\n");
    // Each seam must close both quotes and open both again, so every part is a complete block at
    // the top level.
    EXPECT_GT(count(html, "</blockquote>\n</blockquote>\n<blockquote>\n<blockquote>\n<p>"), 3u);
    EXPECT_EQ(count(html, "<blockquote>"), count(html, "</blockquote>"));
    // The prefix "> > " takes 4 bytes and each "word " 5, so this is the exact number of words
    // added: the loop stops at 400,004 bytes, which makes 80,000.
    EXPECT_EQ(count(html, "word"), (words.size() - 4) / 5);
    // The closing tags with their line breaks are 5 + 14 + 14 = 33 bytes, so this says that the
    // HTML ends with them and nothing follows.
    EXPECT_EQ(html.rfind("</p>\n</blockquote>\n</blockquote>\n"), html.size() - 33);

    // Held by a list item or an alert, it is only cut into paragraphs.
    for (const std::string& start : {std::string("- > "), std::string("> [!NOTE]\n> ")}) {
        // Drops the "> > " prefix and puts the other container's opening in its place, around the
        // same words.
        const std::string held = render_md(start + words.substr(4) + "\n");
        EXPECT_GT(count(held, "</p>\n<p>"), 3u) << start;
        // The quote inside the list item opens once and is not opened again at a seam. The alert
        // is written as a div, so it has no blockquote at all.
        EXPECT_EQ(count(held, "<blockquote>"), start[0] == '-' ? 1u : 0u) << start;
    }
}

TEST(RenderMd, EmptyTextRendersEmpty) {
    // Compares the whole output, so not even an empty paragraph or a line break may be written.
    EXPECT_EQ(render_md(""), "");
}

TEST(RenderMd, FootnoteSectionIsOneAndLast) {
    // The definitions stand in the opposite order to the references and a paragraph follows them,
    // so a section written where the definitions are, or in their order, fails.
    const std::string html = render_md("a[^x] b[^y]\n\n[^y]: Y\n[^x]: X\n\nafter\n");
    // First and last match being the same rules out a second section. It would also hold if there
    // were none; the next check covers that.
    EXPECT_EQ(html.find("<section"), html.rfind("<section"));
    // The two closing lines are 6 + 11 = 17 bytes. Output shorter than that makes compare throw,
    // which also fails the test.
    EXPECT_EQ(html.compare(html.size() - 17, 17, "</ol>\n</section>\n"), 0) << html;
    EXPECT_LT(html.find("id=\"fn-x\""), html.find("id=\"fn-y\""))
        << "definitions follow the order of first reference";
}

TEST(RenderMd, SameTextRendersTheSame) {
    // Combines a heading, a table, an autolink and a footnote. Both renders run in the same
    // process, so anything kept from one call to the next that reaches the HTML, such as a
    // footnote number that runs on, would make them differ.
    const std::string text = "# T\n\n| a |\n|---|\n| b |\n\nx[^1] www.a.com\n\n[^1]: n\n";
    EXPECT_EQ(render_md(text), render_md(text));
}

}  // namespace
