// Every tests/fixtures/render/NAME.md renders exactly to NAME.html. To add a
// case, add the pair; to change one on purpose, regenerate the .html with
// the dump mode and review the difference.
#include "render/fixture_files.h"
#include "services/render/html_escape.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// The text of each fenced code block that starts at the left margin, as the
// source writes it, line endings included.
std::vector<std::string> fenced_code_texts(const std::string& markdown) {
    std::vector<std::string> blocks;
    std::istringstream lines(markdown);
    std::string line, fence, text;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside && (line.rfind("```", 0) == 0 || line.rfind("~~~", 0) == 0)) {
            fence = line.substr(0, line.find_first_not_of(line[0]));
            text.clear();
            inside = true;
        } else if (inside && line.rfind(fence, 0) == 0 &&
                   line.find_first_not_of(fence[0]) == std::string::npos) {
            blocks.push_back(text);
            inside = false;
        } else if (inside) {
            text += line + "\n";
        }
    }
    return blocks;
}

TEST(RenderFixtures, EachMarkdownFileRendersToItsHtmlFile) {
    const auto files = tl::test::markdown_files(tl::test::render_fixture_dir());
    ASSERT_FALSE(files.empty()) << "no fixtures in " << tl::test::render_fixture_dir();
    for (const auto& md : files) {
        auto html_path = md;
        html_path.replace_extension(".html");
        ASSERT_TRUE(std::filesystem::exists(html_path)) << "missing expected output " << html_path;
        EXPECT_EQ(tl::render::render_md(tl::test::read_text(md)), tl::test::read_text(html_path))
            << "fixture " << md.filename();
    }
}

// Line-level copy hands out the code block's text: every line of every fence
// reaches the page exactly as the source has it, only HTML-escaped.
TEST(RenderFixtures, EveryFencedCodeLineMatchesItsSource) {
    for (const auto& md : tl::test::markdown_files(tl::test::render_fixture_dir())) {
        const std::string markdown = tl::test::read_text(md);
        const std::string html = tl::render::render_md(markdown);
        for (const std::string& code : fenced_code_texts(markdown)) {
            std::string expected;
            tl::render::append_escaped(expected, code);
            EXPECT_NE(html.find(">" + expected + "</code></pre>"), std::string::npos)
                << "fixture " << md.filename() << ": code block not kept as written:\n"
                << code;
        }
    }
}

}  // namespace
