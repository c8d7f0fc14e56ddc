// Paths across the bridge: every byte of a file name survives the trip to the
// page and back through a path argument; text arguments stay text.
#include "services/commands/path_text.h"

#include <string>

#include <gtest/gtest.h>

#include "services/commands/command_table.h"

namespace tl::commands {
namespace {

class PathTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.add("read_md", {{"path", ArgType::Path}}, [this](const Args& args, const CallContext&) {
            seen = args.str("path");
            return Answer::ok_json("null");
        });
        table.add("render_md", {{"text", ArgType::String}}, [this](const Args& args, const CallContext&) {
            seen = args.str("text");
            return Answer::ok_json("null");
        });
    }

    // The page holds what path_to_json wrote and sends it back in an
    // argument object; the body sees the path's bytes.
    std::string round_trip(const std::string& path) {
        seen.clear();
        const Answer answer = table.dispatch("read_md", "{\"path\":" + path_to_json(path) + "}", {"main"});
        EXPECT_TRUE(answer.ok()) << answer.message;
        return seen;
    }

    CommandTable table;
    std::string seen;
};

TEST_F(PathTextTest, EveryByteButNulAndSlashRoundTrips) {
    std::string every;
    for (int b = 1; b < 256; ++b) {
        if (b == '/') continue;
        const std::string name = "/tmp/a" + std::string(1, static_cast<char>(b)) + "z.md";
        EXPECT_EQ(round_trip(name), name) << "byte " << b;
        every += static_cast<char>(b);
    }
    EXPECT_EQ(round_trip("/tmp/" + every), "/tmp/" + every);
    // Descending, so bytes that are invalid alone meet as neighbours too.
    const std::string reversed(every.rbegin(), every.rend());
    EXPECT_EQ(round_trip("/" + reversed + "/x"), "/" + reversed + "/x");
}

TEST_F(PathTextTest, ValidTextStaysPlainAndOnlyStrayBytesAreMarked) {
    const struct {
        std::string path;
        std::string json;
    } cases[] = {
        {"/home/u/笔记 (1).md", "\"/home/u/笔记 (1).md\""},
        {"/a\"b\\c\n", "\"/a\\\"b\\\\c\\u000a\""},
        {"/caf\xE9.md", "\"/caf\\udce9.md\""},                      // Latin-1
        {"/\xE4\xB8.md", "\"/\\udce4\\udcb8.md\""},                 // cut short
        {"/\xC0\xAF", "\"/\\udcc0\\udcaf\""},                       // overlong '/'
        {"/\xED\xA0\x80", "\"/\\udced\\udca0\\udc80\""},            // a surrogate's encoding
        {"/\xF0\x9F\x98\x80\xFF", "\"/\xF0\x9F\x98\x80\\udcff\""},  // emoji, then a stray byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_to_json(c.path), c.json) << c.path;
        EXPECT_EQ(round_trip(c.path), c.path);
    }
}

TEST_F(PathTextTest, EscapesFromOtherWritersReadTheSame) {
    const struct {
        const char* args;
        std::string path;
    } cases[] = {
        {R"({"path":"/caf\uDCE9.md"})", "/caf\xE9.md"},                  // upper-case hex
        {R"({"path":"/\ud83d\ude00"})", "/\xF0\x9F\x98\x80"},            // a pair is a character
        {R"({"path":"/a\\udce9"})", "/a\\udce9"},                        // an escaped backslash
        {R"({"path":"/a\u0000b"})", std::string("/a\0b", 4)},            // NUL reaches the body
        {R"({"path":"\u0000x41\udc80"})", std::string("\0x41\x80", 5)},  // text that looks marked
    };
    for (const auto& c : cases) {
        seen.clear();
        const Answer answer = table.dispatch("read_md", c.args, {"main"});
        EXPECT_TRUE(answer.ok()) << c.args << answer.message;
        EXPECT_EQ(seen, c.path) << c.args;
    }
}

TEST_F(PathTextTest, TextArgumentsRefuseStrayBytes) {
    EXPECT_EQ(table.dispatch("render_md", R"({"text":"caf\udce9"})", {"main"}).kind, Answer::Kind::Rejected);
    // A lone surrogate outside the byte range is no path either.
    EXPECT_EQ(table.dispatch("read_md", R"({"path":"/\udc7f"})", {"main"}).kind, Answer::Kind::Rejected);
    EXPECT_EQ(table.dispatch("read_md", R"({"path":"/\ud800"})", {"main"}).kind, Answer::Kind::Rejected);
    ASSERT_TRUE(table.dispatch("render_md", R"({"text":"a\u0000b"})", {"main"}).ok());
    EXPECT_EQ(seen, std::string("a\0b", 3));
}

}  // namespace
}  // namespace tl::commands
