// Dispatch: selection by exact name, argument extraction and type checks
// before the body, one answer per call, rejections that change nothing.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/commands/command_table.h"

namespace tl::commands {
namespace {

// Registers three commands whose bodies count their runs and record what they were given. A test
// can therefore tell a call that was refused before the body from one that reached it, which the
// answer alone would not prove.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.add("read_md", {{"path", ArgType::String}}, [this](const Args& args, const CallContext&) {
            ++body_runs;
            seen_path = args.str("path");
            return Answer::ok_json("null");
        });
        table.add("set_pin", {{"on", ArgType::Boolean}}, [this](const Args& args, const CallContext& ctx) {
            ++body_runs;
            seen_window = ctx.window_label;
            return Answer::ok_json(args.boolean("on") ? "true" : "false");
        });
        table.add("cli_file", {}, [this](const Args&, const CallContext&) {
            ++body_runs;
            return Answer::ok_json("null");
        });
    }

    // Goes through the full dispatch with the window label fixed to "main", the value the set_pin
    // body copies into seen_window.
    Answer call(std::string_view name, std::string_view args) {
        return table.dispatch(name, args, CallContext{"main"});
    }

    CommandTable table;
    // Shared by all three bodies. GoogleTest builds a new fixture for each test, so the count
    // starts at 0 every time.
    int body_runs = 0;
    std::string seen_path;
    std::string seen_window;
};

TEST_F(DispatchTest, ExtractsArgumentsAndPassesTheCallingWindow) {
    // The undeclared key "extra" is ignored rather than refused. The JSON text holds doubled
    // backslashes, which decode to single ones before the body sees the path.
    Answer answer = call("read_md", R"({"path":"C:\\docs\\a.md","extra":1})");
    EXPECT_TRUE(answer.ok());
    EXPECT_EQ(seen_path, "C:\\docs\\a.md");

    answer = call("set_pin", R"({"on":true})");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.to_json(), "true");
    EXPECT_EQ(seen_window, "main");
    EXPECT_EQ(body_runs, 2);
}

TEST_F(DispatchTest, CommandsWithoutArgumentsAcceptNoObjectNullOrAnObject) {
    // Empty text and null both stand for "no arguments" here, and unknown keys do no harm; each of
    // the four forms must run the body once.
    for (std::string_view args : {"", "null", "{}", R"({"ignored":[1,2]})"}) {
        EXPECT_TRUE(call("cli_file", args).ok()) << args;
    }
    EXPECT_EQ(body_runs, 4);
}

// One refused call: the name and argument text sent, and the exact message expected back.
struct Rejection {
    std::string name;
    std::string args;
    std::string message;
};

TEST_F(DispatchTest, RejectsWithTheBridgesOwnMessageAndNeverRunsTheBody) {
    // The rows separate three checks: the name, then the presence of the argument, then its type.
    // Names and keys match exactly, so "READ_MD", "read_md " and "Path" all miss. A key that is
    // present with null is a type error, not a missing argument, and nothing is coerced: "true"
    // and 1 are not booleans.
    const Rejection cases[] = {
        {"nope", R"({"path":"a.md"})", "unknown command: nope"},
        {"READ_MD", R"({"path":"a.md"})", "unknown command: READ_MD"},
        {"read_md ", R"({"path":"a.md"})", "unknown command: read_md "},
        {"", "", "unknown command: "},
        {"read_md", "", "missing argument `path` for read_md"},
        {"read_md", "{}", "missing argument `path` for read_md"},
        {"read_md", R"({"Path":"a.md"})", "missing argument `path` for read_md"},
        {"read_md", R"({"path":42})", "argument `path` of read_md must be a string"},
        {"read_md", R"({"path":null})", "argument `path` of read_md must be a string"},
        {"read_md", R"({"path":["a.md"]})", "argument `path` of read_md must be a string"},
        {"read_md", R"({"path":{"p":"a.md"}})", "argument `path` of read_md must be a string"},
        {"set_pin", R"({"on":"true"})", "argument `on` of set_pin must be a boolean"},
        {"set_pin", R"({"on":1})", "argument `on` of set_pin must be a boolean"},
        {"set_pin", R"({"on":null})", "argument `on` of set_pin must be a boolean"},
        {"set_pin", "null", "missing argument `on` for set_pin"},
    };
    for (const Rejection& c : cases) {
        const Answer answer = call(c.name, c.args);
        EXPECT_EQ(answer.kind, Answer::Kind::Rejected) << c.name << " " << c.args;
        EXPECT_EQ(answer.message, c.message);
        // The rejection value on the page is the plain string itself.
        EXPECT_EQ(answer.to_json(), nlohmann::json(c.message).dump());
    }
    EXPECT_EQ(body_runs, 0);
    EXPECT_EQ(seen_path, "");
}

TEST_F(DispatchTest, MalformedArgumentsGetAnErrorStringNeverACrash) {
    // A parser that recurses once per bracket could exhaust the stack at this depth. The second
    // text puts the same nesting under the declared key, so it is met while reading a value the
    // command wants.
    const std::string deep_array = std::string(100000, '[') + std::string(100000, ']');
    const std::string deep_value = R"({"path":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Well-formed JSON with a key of 1 MiB; it is refused because "path" is absent.
    const std::string huge_key = R"({")" + std::string(1 << 20, 'k') + R"(":"a.md"})";
    const std::string cases[] = {
        "[]",
        R"(["path","a.md"])",
        "42",
        "-0.5e999",
        R"("a.md")",
        "true",
        "{",
        R"({"path":)",
        R"({"path":"a.md")",
        R"({"path":"a.md"} trailing)",
        R"({path:"a.md"})",
        R"({'path':'a.md'})",
        "{\"path\":\"\xff\xfe\"}",
        "{\"path\":\"a\xc0\xaf.md\"}",
        "{\"path\":\"\xed\xa0\x80\"}",
        R"({"path":"\ud800"})",
        R"({"path":"\u12"})",
        "{\"path\":\"a\x01b\"}",
        std::string("{\"path\":\"a\0b\"}", 14),
        deep_array,
        deep_value,
        huge_key,
    };
    for (const std::string& args : cases) {
        const Answer answer = call("read_md", args);
        // Only the first 40 bytes are printed, since some inputs run to hundreds of kilobytes or
        // more.
        EXPECT_EQ(answer.kind, Answer::Kind::Rejected) << args.substr(0, 40);
        // With exceptions turned off, parse returns a discarded value for bad JSON, so a broken
        // answer fails the is_string check instead of throwing out of the loop.
        const auto parsed = nlohmann::json::parse(answer.to_json(), nullptr, false);
        EXPECT_TRUE(parsed.is_string()) << args.substr(0, 40);
    }
    EXPECT_EQ(body_runs, 0);
}

TEST_F(DispatchTest, HugeAndOddStringsReachTheBodyIntact) {
    // 2 << 20 is 2,097,152 characters.
    const std::string huge(2 << 20, 'x');
    EXPECT_TRUE(call("read_md", R"({"path":")" + huge + R"("})").ok());
    EXPECT_EQ(seen_path, huge);
    EXPECT_TRUE(call("read_md", R"({"path":"\u0000\u4e2d\ud83d\ude00"})").ok());
    // The length is given because the text starts with a NUL: 1 byte for it, 3 for the Chinese
    // character and 4 for the emoji, which arrives as a surrogate pair, make 8.
    EXPECT_EQ(seen_path, std::string("\0中😀", 8));
}

TEST_F(DispatchTest, AnUnknownNameWithInvalidUtf8StillAnswersValidJson) {
    // Neither byte can occur in UTF-8. Each one becomes its own U+FFFD (EF BF BD), so two bad
    // bytes give two replacement characters in the message.
    const Answer answer = call("\xff\xfe", "{}");
    ASSERT_EQ(answer.kind, Answer::Kind::Rejected);
    const auto parsed = nlohmann::json::parse(answer.to_json(), nullptr, false);
    ASSERT_TRUE(parsed.is_string());
    EXPECT_EQ(parsed.get<std::string>(), "unknown command: \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CommandTableTest, ADuplicateNameThrowsAndKeepsTheFirstBody) {
    CommandTable table;
    table.add("file_stamp", {{"path", ArgType::String}},
              [](const Args&, const CallContext&) { return Answer::ok_json("1"); });
    // The second registration declares no arguments and answers "2", so the final dispatch, which
    // answers "1", shows that the refused add replaced nothing.
    EXPECT_THROW(
        table.add("file_stamp", {}, [](const Args&, const CallContext&) { return Answer::ok_json("2"); }),
        std::logic_error);
    EXPECT_TRUE(table.has("file_stamp"));
    EXPECT_FALSE(table.has("FILE_STAMP"));
    EXPECT_EQ(table.dispatch("file_stamp", R"({"path":"x"})", {}).to_json(), "1");
}

TEST(CommandTableTest, AnArgumentKeyDeclaredTwiceThrows) {
    CommandTable table;
    const auto body = [](const Args&, const CallContext&) { return Answer::ok_json("null"); };
    // The refused registration must leave no trace, so the name stays free.
    EXPECT_THROW(table.add("read_md", {{"path", ArgType::String}, {"path", ArgType::String}}, body),
                 std::logic_error);
    EXPECT_FALSE(table.has("read_md"));
}

TEST(CommandTableTest, ABodyThatThrowsStillGivesOneErrorAnswer) {
    CommandTable table;
    // The explicit return type is needed: a lambda that only throws would deduce void. The
    // exception ends as an Error, not a Rejected, because the arguments were accepted and the body
    // had started.
    table.add("render_md", {{"text", ArgType::String}},
              [](const Args&, const CallContext&) -> Answer { throw std::runtime_error("boom"); });
    const Answer answer = table.dispatch("render_md", R"({"text":"# x"})", {});
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.message, "render_md failed: boom");
}

}  // namespace
}  // namespace tl::commands
