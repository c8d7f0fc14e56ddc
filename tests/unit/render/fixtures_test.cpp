// Every tests/fixtures/render/NAME.md renders exactly to NAME.html, each pair a
// test case of its own. To add a case, add the pair; to change one on purpose,
// regenerate the .html with the dump mode and review the difference.
#include "render/fixture_files.h"
#include "services/render/html_escape.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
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

// One test case per fixture, named after its file, so a failure names the fixture.
class RenderFixture : public ::testing::TestWithParam<std::filesystem::path> {};

std::string fixture_name(const ::testing::TestParamInfo<std::filesystem::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

TEST(RenderFixtures, TheFolderHoldsFixtures) {
    EXPECT_FALSE(tl::test::markdown_files(tl::test::render_fixture_dir()).empty())
        << "no fixtures in " << tl::test::render_fixture_dir();
}

TEST_P(RenderFixture, RendersToItsHtmlFile) {
    const auto& md = GetParam();
    auto html_path = md;
    html_path.replace_extension(".html");
    ASSERT_TRUE(std::filesystem::exists(html_path)) << "missing expected output " << html_path;
    EXPECT_EQ(tl::render::render_md(tl::test::read_text(md)), tl::test::read_text(html_path));
}

// Line-level copy hands out the code block's text: every line of every fence
// reaches the page exactly as the source has it, only HTML-escaped.
TEST_P(RenderFixture, EveryFencedCodeLineMatchesItsSource) {
    const std::string markdown = tl::test::read_text(GetParam());
    const std::string html = tl::render::render_md(markdown);
    for (const std::string& code : fenced_code_texts(markdown)) {
        std::string expected;
        tl::render::append_escaped(expected, code);
        EXPECT_NE(html.find(">" + expected + "</code></pre>"), std::string::npos)
            << "code block not kept as written:\n"
            << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RenderFixture,
                         ::testing::ValuesIn(tl::test::markdown_files(tl::test::render_fixture_dir())),
                         fixture_name);

}  // namespace
