// Every tests/fixtures/render/NAME.md renders exactly to NAME.html. To add a
// case, add the pair; to change one on purpose, regenerate the .html with
// the dump mode and review the difference.
#include "services/render/render_md.h"
#include "render/fixture_files.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
