// UTF-16 by its byte-order mark: how the dump reads such a file, as the page does.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "services/commands/utf16.h"

namespace tl::commands {
namespace {

// An empty optional in text means that the bytes are not taken as UTF-16 at all, which differs
// from an empty string, the result for a mark alone. Inputs with zero bytes need an explicit
// length, or the string would end at the first one.
struct Utf16Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> text;
};

TEST(Utf16Test, DecodesByTheMarkAndReplacesWhatIsNoCharacter) {
    const Utf16Case cases[] = {
        {"little end first", std::string("\xFF\xFE#\0 \0\x07\x68\x98\x98\n\0", 12), "# 标题\n"},
        {"big end first", std::string("\xFE\xFF\0#\0 \x68\x07\x98\x98\0\n", 12), "# 标题\n"},
        {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "😀"},
        {"mark alone", "\xFF\xFE", ""},
        {"a second mark is dropped too", "\xFE\xFF\xFE\xFF", ""},
        {"a third one stays", "\xFE\xFF\xFE\xFF\xFE\xFF", "\xEF\xBB\xBF"},
        {"unpaired high surrogate", std::string("\xFF\xFE\x3D\xD8x\0", 6), "\xEF\xBF\xBDx"},
        {"unpaired low surrogate", std::string("\xFF\xFE\x00\xDEx\0", 6), "\xEF\xBF\xBDx"},
        {"high surrogate at the end", "\xFF\xFE\x3D\xD8", "\xEF\xBF\xBD"},
        {"odd last byte", std::string("\xFF\xFEx\0y", 5), "x\xEF\xBF\xBD"},
        {"nul kept", std::string("\xFF\xFE\0\0", 4), std::string("\0", 1)},
        {"no mark: not UTF-16", std::string("#\0 \0", 4), std::nullopt},
        {"UTF-8 mark: not UTF-16", "\xEF\xBB\xBF# x", std::nullopt},
        {"one byte", "\xFF", std::nullopt},
    };
    // In the surrogate pair case, the bytes 3D D8 00 DE read little end first as D83D DE00, which
    // gives 10000 + (3D << 10) + 200 = 1F600 in hexadecimal.
    for (const Utf16Case& c : cases) {
        EXPECT_EQ(utf16_by_bom_to_utf8(c.bytes), c.text) << c.name;
    }
}

}  // namespace
}  // namespace tl::commands
