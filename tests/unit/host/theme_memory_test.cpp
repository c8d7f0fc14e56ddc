// The remembered theme: what a kept file reads as, and that remembering writes
// only a change and survives into the next run.
#include "host/theme_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "temp_dir.h"

namespace tl::host {
namespace {

TEST(ThemeMemory, ReadsOnlyTheTwoWords) {
    const struct {
        const char* text;
        std::optional<bool> dark;
    } cases[] = {
        {"dark\n", true},         {"light\n", false},          {"  dark", true},           {"", std::nullopt},
        {"Dark\n", std::nullopt}, {"darkish\n", std::nullopt}, {"\x00\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::filesystem::path file = dir / "theme";
        std::ofstream(file) << c.text;
        ThemeMemory memory(file);
        memory.load();
        EXPECT_EQ(memory.dark(), c.dark) << '"' << c.text << '"';
    }
}

TEST(ThemeMemory, MissingFileKeepsNothing) {
    test::TempDir dir;
    ThemeMemory memory(dir / "none/theme");
    memory.load();
    EXPECT_EQ(memory.dark(), std::nullopt);
}

TEST(ThemeMemory, RememberedThemeIsReadByTheNextRunAndUnchangedIsNotRewritten) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "cfg/tallowenmd/theme";  // its folder is made on the first write
    {
        ThemeMemory memory(file);
        memory.load();
        EXPECT_EQ(memory.remember(true), "");
    }
    ThemeMemory next(file);
    next.load();
    EXPECT_EQ(next.dark(), true);

    // The same theme again leaves the file alone (a write would replace it
    // with a new one); a change replaces it.
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_EQ(next.remember(true), "");
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(next.remember(false), "");
    ThemeMemory third(file);
    third.load();
    EXPECT_EQ(third.dark(), false);
}

}  // namespace
}  // namespace tl::host
