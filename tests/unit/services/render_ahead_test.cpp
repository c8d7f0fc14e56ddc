// Rendering the command-line document ahead of the page: the page's render is
// answered from it only for exactly the text that was rendered, and only once,
// also after the page asked for its head.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/render/render_md.h"
#include "services/render_ahead.h"
#include "services/service_commands.h"
#include "temp_dir.h"

namespace tl::services {
namespace {

// Exercises RenderAhead through its two steps: start is given a file, then take is given the
// page's text and returns HTML only on a match. Tests call take straight after start without
// waiting, so an answer may not depend on how far the render has got. Answers are compared with a
// direct render_md call. The fence in this text matters: one test cuts the document there to get a
// head.
const std::string kDoc = "# Title\n\nSome `code` and $x^2$.\n\n```cpp\nint main() {}\n```\n";

TEST(RenderAheadTest, AnswersTheTextItRenderedOnceAndOnlyThat) {
    struct Case {
        const char* name;
        std::string file;       // the bytes on disk
        std::string page_text;  // what the page decodes and sends
        bool answered;
    };
    // The byte order mark row has a file three bytes longer than the page's text and must still
    // match. The empty row expects an answer holding empty HTML, which is different from no
    // answer.
    const Case cases[] = {
        {"same text", kDoc, kDoc, true},
        {"byte order mark dropped as the page drops it", "\xEF\xBB\xBF" + kDoc, kDoc, true},
        {"the file changed before the page read it", kDoc, kDoc + "more\n", false},
        {"not UTF-8: the page decodes it another way", "caf\xE9\n", "caf\xC3\xA9\n", false},
        {"empty file", "", "", true},
    };
    for (const Case& c : cases) {
        // A new folder and a new RenderAhead per case keep one case's render from answering the
        // next. The folder is declared first, so it is removed only after the RenderAhead is
        // destroyed.
        test::TempDir dir;
        RenderAhead ahead;
        ahead.start(dir.write("doc.md", c.file));
        const auto html = ahead.take(c.page_text);
        ASSERT_EQ(html.has_value(), c.answered) << c.name;
        if (html) {
            EXPECT_EQ(*html, render::render_md(c.page_text)) << c.name;
        }
        // Also runs for the rows without an answer, where asking again must not produce one.
        EXPECT_FALSE(ahead.take(c.page_text).has_value()) << c.name << ": answered twice";
    }
}

TEST(RenderAheadTest, AHeadAskedFirstLeavesTheRenderForTheWhole) {
    test::TempDir dir;
    RenderAhead ahead;
    ahead.start(dir.write("doc.md", kDoc));
    const std::string head = kDoc.substr(0, kDoc.find("```"));
    // A text that does not match must leave the finished render in place; if it were used up here,
    // the request for the whole below would get nothing.
    EXPECT_FALSE(ahead.take(head).has_value());
    const auto whole = ahead.take(kDoc);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, render::render_md(kDoc));
    EXPECT_FALSE(ahead.take(kDoc).has_value()) << "answered twice";
}

// A long file's page renders a head first; its whole is rendered when asked.
TEST(RenderAheadTest, ALongFileIsLeftToThePage) {
    // Repeats the document until it is at least one byte over the limit.
    std::string long_doc;
    while (long_doc.size() <= RenderAhead::kRenderedAtOnce) long_doc += kDoc;
    // Exactly the limit, which still counts as rendered at once. The cut may fall anywhere because
    // the text is plain ASCII, so no character is split.
    std::string at_limit = long_doc.substr(0, RenderAhead::kRenderedAtOnce);
    test::TempDir dir;
    RenderAhead ahead;
    ahead.start(dir.write("long.md", long_doc));
    // kDoc is how long_doc begins, so it stands for the head a page would ask for.
    EXPECT_FALSE(ahead.take(kDoc).has_value()) << "the head";
    EXPECT_FALSE(ahead.take(long_doc).has_value()) << "the whole";
    RenderAhead largest;
    largest.start(dir.write("largest.md", at_limit));
    EXPECT_TRUE(largest.take(at_limit).has_value());
}

TEST(RenderAheadTest, AFileItCannotReadIsLeftToThePage) {
    test::TempDir dir;
    // The three objects here are asked for empty text on purpose: an empty file does get an
    // answer, so a failed read mistaken for empty content would show up as one.
    RenderAhead never_started;
    EXPECT_FALSE(never_started.take("").has_value());
    RenderAhead missing;
    missing.start(dir / "gone.md");
    EXPECT_FALSE(missing.take("").has_value());
    RenderAhead folder;
    folder.start(dir.path().string());
    EXPECT_FALSE(folder.take("").has_value());
}

TEST(RenderAheadTest, RenderMdAnswersTheSameWithOrWithoutIt) {
    test::TempDir dir;
    RenderAhead ahead;
    // Declared before the tables, so it outlives the one that is given its address.
    ahead.start(dir.write("doc.md", kDoc));
    commands::CommandTable with, without;
    const auto no_launch = [](const std::string&) { return std::optional<std::string>(); };
    register_service_commands(with, no_launch, &ahead);
    register_service_commands(without, no_launch);
    const std::string args = nlohmann::json{{"text", kDoc}}.dump();
    const commands::CallContext context{"main"};
    const std::string expected = without.dispatch("render_md", args, context).to_json();
    // The first call may use the prepared render. The second cannot, since that is given out once,
    // so it has to render afresh and still give the same JSON.
    EXPECT_EQ(with.dispatch("render_md", args, context).to_json(), expected);
    EXPECT_EQ(with.dispatch("render_md", args, context).to_json(), expected);
}

}  // namespace
}  // namespace tl::services
