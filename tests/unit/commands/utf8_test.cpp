// Strict UTF-8: what the dump accepts as text.
#include <string>

#include <gtest/gtest.h>

#include "services/commands/utf8.h"

namespace tl::commands {
namespace {

TEST(Utf8Test, AcceptsWellFormedTextOfEveryLength) {
    const std::string valid[] = {
        "",
        "plain ascii",
        std::string("nul\0inside", 10),
        "\xEF\xBB\xBF# 标题",
        "\xC2\x80\xDF\xBF",                  // two-byte edges
        "\xE0\xA0\x80\xEF\xBF\xBF",          // three-byte edges
        "\xED\x9F\xBF\xEE\x80\x80",          // around the surrogates
        "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",  // four-byte edges
        "😀 emoji",
    };
    for (const std::string& text : valid) {
        EXPECT_TRUE(is_valid_utf8(text)) << ::testing::PrintToString(text);
    }
}

TEST(Utf8Test, RefusesMalformedSequences) {
    const std::string invalid[] = {
        "\x80",  // lone continuation
        "\xBF",
        "\xC0\xAF",  // overlong "/"
        "\xC1\xBF",
        "\xE0\x9F\xBF",      // overlong three-byte
        "\xF0\x8F\xBF\xBF",  // overlong four-byte
        "\xED\xA0\x80",      // high surrogate
        "\xED\xBF\xBF",      // low surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF5\x80\x80\x80",
        "\xFF",
        "\xFE\xFF",
        "\xC3",  // cut short at the end
        "ok\xE4\xB8",
        "\xF0\x9F\x98",
        "\xC3(",  // bad continuation
        "\xE4\xB8(",
        "\xF0\x9F\x98(",
        "GB18030 \xC4\xE3\xBA\xC3",
    };
    for (const std::string& text : invalid) {
        EXPECT_FALSE(is_valid_utf8(text)) << ::testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace tl::commands
