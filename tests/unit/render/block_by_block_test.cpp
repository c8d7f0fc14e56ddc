// Rendering reads each block's inlines as it writes and frees the block once
// written; the result must be the fragment the whole parsed tree gives, for
// every feature whose parse or writing looks beyond one block.
#include "services/render/html_writer.h"
#include "services/render/parser_config.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Document {
    const char* name;
    const char* markdown;
};

void PrintTo(const Document& d, std::ostream* os) {
    *os << d.name;
}

std::string whole_tree_html(const std::string& text) {
    std::string html;
    const tl::render::NodePtr document = tl::render::parse_markdown(text);
    tl::render::write_html(document.get(), html);
    return html;
}

class BlockByBlock : public testing::TestWithParam<Document> {};

TEST_P(BlockByBlock, WritesWhatTheWholeTreeGives) {
    const std::string text = GetParam().markdown;
    EXPECT_EQ(tl::render::render_md(text), whole_tree_html(text));
}

const Document kDocuments[] = {
    // Footnotes are numbered in the order of first reference, references
    // inside definitions included, and placed at the end; a definition nobody
    // refers to, a second one of a label and one under a quote or an item are
    // handled as the whole tree handles them.
    {"footnotes_everywhere",
     "a[^1] b[^2]\n\n[^1]: one [^2] and [^3]\n    [^3]: nested\n\n> [^2]: in quote [^1]\n\n"
     "- item\n  [^4]: in item\n\nx[^4] y[^5]\n\n[^1]: again\n\n[^unused]: never\n"},
    {"footnote_defined_before_use", "[^z]: first\n\nthen[^z] and[^z]\n"},
    // Link references defined after their use.
    {"references_after_use", "[a] [B][] ![c]\n\n> [d]\n\n[a]: /a\n[b]: /b \"t\"\n[c]: /c.png\n[d]: /d\n"},
    // An alert reads its first paragraph before the writer reaches it.
    {"alerts", "> [!NOTE]\n> body[^x]\n\n> [!TIP]\n\n> [!WARNING] no\n> x\n\n[^x]: fn\n"},
    // Passes of extensions over a block: description lists, e-mail links,
    // display formulas closed, unclosed and in containers.
    {"extension_passes",
     "Term\n: one me@example.org\n: two [l](u)\n\n$$\nx^2\n$$\n\n$$\n- a\n\n> $$\n> y\n> $$\n\n- $$\n  z\n  "
     "$$\n"},
    // A table's body rows wait as text and come back one at a time: short
    // and long rows, escaped pipes, references in cells, and a table inside
    // a footnote definition, which is read before it is written.
    {"table_rows_kept_as_text",
     "| a | b | c |\n|:--|--:|:-:|\n| 1 |\n| 2 | x[^n] | y | extra |\n| \\| | `|` |\n|4|5|6|\n| *e* |\n"
     "para\n\n- | q |\n  |---|\n  | r |\n  | s |\n\n[^n]: note\n\n    | t | u |\n    |---|---|\n    | [^m] | "
     "v |\n"
     "    | w |\n\n[^m]: m\n"},
    {"tables_and_lists",
     "| a | b |\n|---|:-:|\n| [x] | *y* |\n| [^1] | `z` |\n\n[^1]: n\n\n- [ ] task\n- [x] done\n\n1. one\n2. "
     "two\n"},
};

INSTANTIATE_TEST_SUITE_P(Render, BlockByBlock, testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

// A long paragraph is read and written in parts, at line ends where nothing
// is pending: emphasis and links that span lines, references, addresses,
// hard breaks and images come out as from the whole paragraph, and so do the
// parts the writer cuts a long paragraph into for the page.
TEST(BlockByBlockParagraphs, LongParagraphsWriteWhatTheWholeTreeGives) {
    const char* const lines[] = {"*open emphasis",
                                 "close* here",
                                 "a [link that",
                                 "spans](u) lines",
                                 "hard  ",
                                 "break\\",
                                 "me@example.org",
                                 "www.example.com",
                                 "note[^1]",
                                 "`code",
                                 "span`",
                                 "![an",
                                 "image](i.png)",
                                 "_x_ *y*",
                                 "$a",
                                 "b$"};
    std::string paragraph;
    for (int i = 0; i < 6000; ++i)
        paragraph += std::string(lines[(i * 7) % 16]) + " " + std::to_string(i) + "\n";
    // The same lines after a display formula's "$$" that nothing closes, on
    // their own and in a quote: the paragraph they are read as comes in parts.
    std::string quoted = "> $$\n";
    for (std::size_t at = 0, end; (end = paragraph.find('\n', at)) != std::string::npos; at = end + 1)
        quoted += "> " + paragraph.substr(at, end - at + 1);
    // One line: parts end inside it, before any child but a text after a
    // text (escapes and entities), and after links have left their outer
    // brackets on the stack.
    std::string line;
    for (int i = 0; i < 6000; ++i) line += "[a](b) x[^1] [[c](d)] \\* &amp;y www.e.org `k` ";
    // More openers that never close than a paragraph keeps waiting, between
    // emphasis made and addresses: parts end before the oldest still waiting.
    std::string openers;
    for (int i = 0; i < 3000; ++i) openers += "*a _b [c](d) *e* m@n.org_ x[^1]\\_ ~f ";
    // Likewise for images that never close, more than a paragraph keeps,
    // and brackets left open around links.
    std::string brackets;
    for (int i = 0; i < 3000; ++i) brackets += "![a [b](c) *d e@f.org_ x[^1] [[g]() ";
    // Openers that wait across more of the paragraph than they may close
    // over, among emphasis made and links.
    std::string reach = "*x ![y _w ";
    for (int i = 0; i < 8000; ++i) reach += "[a](b) *c* d@e.org_ ";
    reach += "z* ](i.png) w_\n";
    // A part that ends before a closer keeps the text before it, which the
    // closer, left plain, joins again: "a@b.c_" is no address.
    std::string before_closer;
    for (int i = 0; i < 300; ++i) before_closer += "&amp;";
    before_closer += " x a@b.c_ y\n";
    for (const std::string& text :
         {paragraph + "\n[^1]: n\n", "> " + paragraph, "- " + paragraph + "- b\n", line + "\n\n[^1]: n\n",
          line + "\n", openers + "\n\n[^1]: n\n", openers + "\n", before_closer, brackets + "\n\n[^1]: n\n",
          brackets + "\n", "$$\n" + paragraph, quoted, "> [!NOTE]\n> " + paragraph,
          "> \\[!TIP]\n" + paragraph, "> [!WARNING] " + paragraph, "> " + line + "\n", reach,
          "Term\n: d\n\n" + paragraph + "\nTerm\n: " + line + "\n"}) {
        EXPECT_EQ(tl::render::render_md(text), whole_tree_html(text)) << text.substr(0, 40);
    }
}

// With no definition in the text, blocks are written while the text is still
// read, as soon as the parser has closed them: every kind of block, over
// many reads of the text, and references that find no definition.
TEST(BlockByBlockReading, BlocksWrittenWhileTheTextIsReadAreTheWholeTreesOnes) {
    const char* const blocks[] = {
        "# Title [x] `c`\n",
        "para *a\nb* [link](u) www.example.com\n",
        "> [!NOTE]\n> note[^9]\n",
        "> quote\n>\n> - in\n",
        "- a\n- b\n\n  c\n",
        "1. one\n2. two\n",
        "```js\nx\n```\n",
        "<div>\n*x*\n</div>\n",
        "---\n",
        "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 |\n",
        "$$\nx^2\n$$\n",
        "Setext\n===\n",
        "    indented code\n",
        "- [ ] task\n- [x] done\n",
    };
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i) text += std::string(blocks[(i * 5) % 14]) + "\n";
    ASSERT_EQ(text.find("]:"), std::string::npos);
    EXPECT_EQ(tl::render::render_md(text), whole_tree_html(text));
}

// The closed items of a list at the document's end are written before the
// list closes, as it may still turn loose: long lists, tight and loose from
// near their end, numbered from 7, of tasks, nested, holding code, tables and
// quotes, and followed by more blocks.
TEST(BlockByBlockReading, ItemsWrittenBeforeTheirListClosesAreTheWholeTreesOnes) {
    const std::string lists[] = {"- x\n",
                                 "- x\n\n",
                                 "7. x [l](u) *e*\n",
                                 "- [ ] task\n- [x] done\n",
                                 "- a\n  - b\n\n  - c\n",
                                 "- ```\n  code\n  ```\n",
                                 "- | t |\n  |---|\n  | r |\n",
                                 "- > quote\n",
                                 "* x[^1] www.e.org a@b.org\n"};
    for (const std::string& item : lists) {
        std::string text;
        while (text.size() < 300 * 1024) text += item;
        for (const std::string& end :
             {std::string(), std::string("\n- late\n"), std::string("\n# after\n")}) {
            const std::string document = text + end;
            EXPECT_EQ(tl::render::render_md(document), whole_tree_html(document)) << item << end;
        }
    }
}

// A footnote reference needs "[^" as written: an escaped caret gave the label
// "a]", and a caret from an entity read the label past the entity's one-byte
// text, putting heap bytes in the page.
TEST(FootnoteReference, NeedsTheCaretAsWritten) {
    const std::string defined = "\n\n[^a]: note\n";
    EXPECT_EQ(tl::render::render_md("[\\^a] x" + defined), "<p>[^a] x</p>\n");
    EXPECT_EQ(tl::render::render_md("[&#94;a] x" + defined), "<p>[^a] x</p>\n");
    EXPECT_NE(tl::render::render_md("[^a] x" + defined).find("footnote-ref"), std::string::npos);
    // After an escape the texts of a line are several nodes; the label of a
    // reference after them is still measured from its own bracket.
    EXPECT_EQ(tl::render::render_md("[\\^a] [^*a*] x" + defined), "<p>[^a] [^*a*] x</p>\n");
}

}  // namespace
