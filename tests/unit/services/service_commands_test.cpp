// The service commands as the page reaches them: through the table, by name,
// with their argument keys and types.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/service_commands.h"
#include "temp_dir.h"

namespace tl::services {
namespace {

using commands::Answer;

class ServiceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_service_commands(table, [this](const std::string& uri) {
            launched.push_back(uri);
            return std::optional<std::string>();
        });
    }

    Answer call(const std::string& name, const nlohmann::json& args) {
        return table.dispatch(name, args.dump(), commands::CallContext{"main"});
    }

    commands::CommandTable table;
    std::vector<std::string> launched;
    test::TempDir dir;
};

TEST_F(ServiceCommandsTest, EachCommandAnswersThroughTheTable) {
    const std::string doc = dir.write("a.md", "# Hi");
    // The file's bytes come back as a JSON number array: 35, 32, 72, 105 are '#', space, 'H', 'i'.
    EXPECT_EQ(call("read_md", {{"path", doc}}).to_json(), "[35,32,72,105]");
    // Assets come back as base64 text instead; six bytes make exactly eight characters, so there
    // is no padding.
    EXPECT_EQ(call("read_asset", {{"path", dir.write("a.gif", "GIF89a")}}).to_json(), "\"R0lGODlh\"");
    EXPECT_TRUE(nlohmann::json::parse(call("file_stamp", {{"path", doc}}).to_json()).is_number_unsigned());
    // A missing file is an ordinary null answer, not an error.
    EXPECT_EQ(call("file_stamp", {{"path", dir / "gone.md"}}).to_json(), "null");
    EXPECT_EQ(call("open_external", {{"url", "mailto:"}}).to_json(), "null");
    EXPECT_EQ(launched, std::vector<std::string>{"mailto:"});

    const nlohmann::json html = nlohmann::json::parse(call("render_md", {{"text", "# Hi"}}).to_json());
    ASSERT_TRUE(html.is_string());
    EXPECT_NE(html.get<std::string>().find("Hi"), std::string::npos);
}

TEST_F(ServiceCommandsTest, NulInAPathOrLinkIsAnErrorNotACut) {
    const std::string doc = dir.write("a.md", "# Hi");
    // The explicit length 5 keeps the NUL and ".txt"; without it the string would end at the NUL
    // and equal doc. Since doc exists, a command that cut the path there would succeed instead of
    // failing.
    const std::string cut = doc + std::string("\0.txt", 5);
    for (const char* name : {"read_md", "file_stamp", "read_asset"}) {
        const Answer answer = call(name, {{"path", cut}});
        EXPECT_EQ(answer.kind, Answer::Kind::Error) << name;
        EXPECT_EQ(answer.message, "路径中含有 NUL 字符") << name;
    }
    const Answer link = call("open_external", {{"url", std::string("https://x\0y", 11)}});
    EXPECT_EQ(link.kind, Answer::Kind::Error);
    EXPECT_EQ(link.message, "链接中含有 NUL 字符");
    EXPECT_TRUE(launched.empty());
}

TEST_F(ServiceCommandsTest, ARejectedCallRunsNoBody) {
    const std::string doc = dir.write("a.md", "# Hi");
    // Wrong key, wrong type, no arguments and null each give Rejected, a different kind from the
    // Error a NUL produces.
    const std::pair<std::string, nlohmann::json> calls[] = {
        {"read_md", {{"file", doc}}},          {"read_md", {{"path", 7}}},
        {"read_asset", {{"path", true}}},      {"file_stamp", nlohmann::json::object()},
        {"open_external", {{"url", nullptr}}}, {"open_external", {{"path", "https://example.com/"}}},
        {"render_md", {{"text", 1}}},
    };
    for (const auto& [name, args] : calls) {
        EXPECT_EQ(call(name, args).kind, Answer::Kind::Rejected) << name << args;
    }
    EXPECT_TRUE(launched.empty());
}

// Reading and rendering may run on the host's worker thread; handing a link
// to the desktop goes through the event loop's own services, so it may not.
TEST_F(ServiceCommandsTest, OnlyCommandsOfArgumentsAndFilesRunOffTheLoop) {
    // An unregistered name must report false too.
    const std::pair<std::string, bool> rows[] = {
        {"read_md", true},   {"read_asset", true},     {"file_stamp", true},
        {"render_md", true}, {"open_external", false}, {"no_such_command", false},
    };
    for (const auto& [name, anywhere] : rows) EXPECT_EQ(table.runs_anywhere(name), anywhere) << name;
}

// SetUp has already filled this table, so the call here is the second registration.
TEST_F(ServiceCommandsTest, RegisteringTwiceFailsLoudly) {
    EXPECT_THROW(
        register_service_commands(table, [](const std::string&) { return std::optional<std::string>(); }),
        std::logic_error);
}

}  // namespace
}  // namespace tl::services
