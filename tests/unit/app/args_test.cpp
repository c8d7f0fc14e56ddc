// The first file argument: which document a command line names.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/args.h"
#include "temp_dir.h"

namespace tl::app {
namespace {

// Relative names resolve against the working directory, so each test runs
// inside its own temporary folder and goes back afterwards.
class FirstFileArgumentTest : public ::testing::Test {
protected:
    // previous is read before the switch, or the way back would be lost. The link targets are
    // relative names, which resolve from the folder holding the link, and gone.md is never
    // created, so dangling.md leads nowhere.
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        dir.write("a.md", "# a");
        dir.write("b.md", "# b");
        dir.write("-dash.md", "# dash");
        std::filesystem::create_directory(dir / "folder");
        std::filesystem::create_directory(dir / "folder.md");
        std::filesystem::create_symlink("a.md", dir / "link.md");
        std::filesystem::create_symlink("folder", dir / "folder-link.md");
        std::filesystem::create_symlink("gone.md", dir / "dangling.md");
    }
    // Runs before dir is destroyed, so the process has left the folder by then.
    void TearDown() override { std::filesystem::current_path(previous); }

    test::TempDir dir;
    std::filesystem::path previous;
};

struct ArgsCase {
    std::vector<std::string> args;
    std::optional<std::string> expected;
};

// The result keeps the spelling of the argument: ./a.md stays ./a.md. A name must lead to a
// regular file once links are followed, so folder.md is passed over despite its ending while
// link.md counts. A.MD is expected to miss, which needs a file system that tells letter case
// apart.
TEST_F(FirstFileArgumentTest, PicksTheFirstExistingRegularFileExactlyAsWritten) {
    const std::string absolute = dir / "b.md";
    const ArgsCase cases[] = {
        {{}, std::nullopt},
        {{"tallowenmd"}, std::nullopt},
        {{"a.md"}, std::nullopt},  // the program path is never a document
        {{"tallowenmd", "a.md"}, "a.md"},
        {{"tallowenmd", "./a.md"}, "./a.md"},
        {{"tallowenmd", "folder/../a.md"}, "folder/../a.md"},
        {{"tallowenmd", absolute}, absolute},
        {{"tallowenmd", "missing.md", "b.md"}, "b.md"},
        {{"tallowenmd", "a.md", "b.md"}, "a.md"},
        {{"tallowenmd", "folder"}, std::nullopt},
        {{"tallowenmd", "folder.md", "b.md"}, "b.md"},
        {{"tallowenmd", "-dash.md"}, std::nullopt},
        {{"tallowenmd", "--dump-html", "a.md"}, "a.md"},
        {{"tallowenmd", "-", "--", "b.md"}, "b.md"},
        {{"tallowenmd", "link.md"}, "link.md"},
        {{"tallowenmd", "folder-link.md", "dangling.md"}, std::nullopt},
        {{"tallowenmd", "", "A.MD", "a.md\n", "a.md"}, "a.md"},
        {{"tallowenmd", "a.md/x"}, std::nullopt},
    };
    for (const ArgsCase& c : cases) {
        EXPECT_EQ(first_file_argument(c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

// /dev/null exists but is a character device, so the search moves on to a.md.
TEST_F(FirstFileArgumentTest, DevicesAreNotRegularFiles) {
    EXPECT_EQ(first_file_argument(std::vector<std::string>{"tallowenmd", "/dev/null", "a.md"}), "a.md");
}

TEST(ArgumentsOfTest, CopiesArgvInOrder) {
    char program[] = "tallowenmd";
    char first[] = "a.md";
    char* argv[] = {program, first, nullptr};
    // The count decides how much is copied, not the closing null: with 0 the same array gives an
    // empty list.
    EXPECT_EQ(arguments_of(2, argv), (std::vector<std::string>{"tallowenmd", "a.md"}));
    EXPECT_TRUE(arguments_of(0, argv).empty());
}

}  // namespace
}  // namespace tl::app
