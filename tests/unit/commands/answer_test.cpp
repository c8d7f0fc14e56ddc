// The JSON form of answers: byte arrays, strings, and the system error text.
#include <cerrno>
#include <memory>
#include <numeric>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/commands/command_table.h"
#include "services/commands/system_error.h"

namespace tl::commands {
namespace {

std::string bytes_json(Bytes bytes) {
    return Answer::ok_bytes(std::make_shared<const Bytes>(std::move(bytes))).to_json();
}

TEST(AnswerJsonTest, BytesBecomeTheSameArrayAPlainJsonWriterGives) {
    Bytes every(256);
    std::iota(every.begin(), every.end(), 0);
    // Again in reverse, so every width of number follows every other.
    every.insert(every.end(), every.rbegin(), every.rend());
    EXPECT_EQ(bytes_json(every), nlohmann::json(every).dump());
}

TEST(AnswerJsonTest, SmallByteArraysAreExact) {
    EXPECT_EQ(bytes_json({}), "[]");
    EXPECT_EQ(bytes_json({0}), "[0]");
    EXPECT_EQ(bytes_json({255}), "[255]");
    EXPECT_EQ(bytes_json({0xEF, 0xBB, 0xBF, 10}), "[239,187,191,10]");
    EXPECT_EQ(Answer::ok_bytes(nullptr).to_json(), "[]");
}

TEST(AnswerJsonTest, MessagesAndStringResultsAreJsonStrings) {
    EXPECT_EQ(Answer::error("不是文件：C:\\a \"b\"").to_json(), R"("不是文件：C:\\a \"b\"")");
    EXPECT_EQ(Answer::rejected("x\n").to_json(), R"("x\n")");
    EXPECT_EQ(Answer::ok_string("<p>a</p>\n").to_json(), R"("<p>a</p>\n")");
    // A string kept as it is reads the same as one written at once.
    for (const std::string text : {"", "<p>a</p>\n", "\"\\\x01 中"}) {
        EXPECT_EQ(Answer::ok_text(text).to_json(), Answer::ok_string(text).to_json());
    }
    EXPECT_EQ(Answer::ok_json("null").to_json(), "null");
    // A path with invalid UTF-8 in a message must not break the answer.
    const auto parsed = nlohmann::json::parse(Answer::error("/tmp/\xff.md: x").to_json());
    EXPECT_EQ(parsed.get<std::string>(), "/tmp/\xEF\xBF\xBD.md: x");
}

TEST(SystemErrorTextTest, MessageThenTheCodeInParentheses) {
    EXPECT_EQ(system_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(system_error_text(EISDIR), "Is a directory (os error 21)");
    EXPECT_EQ(os_error_text("Operation not supported \r\n", 15), "Operation not supported (os error 15)");
    EXPECT_EQ(os_error_text("", 0), " (os error 0)");
}

}  // namespace
}  // namespace tl::commands
