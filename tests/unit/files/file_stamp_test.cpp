// file_stamp: whole milliseconds, 0 before 1970, null for what does not exist.
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "files_fixture.h"
#include "services/files/file_commands.h"

namespace tl::files {
namespace {

using FileStampTest = FilesTest;

// UTIME_OMIT leaves the access time alone. The assertion returns from this helper only, so a
// failure is reported but the calling test goes on.
void set_mtime(const std::string& path, time_t seconds, long nanoseconds, int flags = 0) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, flags), 0) << path;
}

struct StampCase {
    time_t seconds;
    long nanoseconds;
    const char* expected;
};

TEST_F(FileStampTest, TruncatesToWholeMillisecondsAndGivesZeroBefore1970) {
    const std::string file = dir.write("a.md", "x");
    // The time is seconds plus nanoseconds, even for negative seconds: {-1, 999999999} is one
    // nanosecond before 1970 and gives 0. In {1, 999999} the fraction is just short of a
    // millisecond, hence 1000.
    const StampCase cases[] = {
        {1700000000, 123456789, "1700000000123"},
        {1700000000, 999999999, "1700000000999"},  // truncated, not rounded
        {1, 999999, "1000"},
        {0, 0, "0"},
        {0, 1000000, "1"},
        {-1, 999999999, "0"},
        {-86400 * 365, 500000000, "0"},
        {4102444800, 0, "4102444800000"},  // 2100, beyond 32-bit seconds
    };
    for (const StampCase& c : cases) {
        set_mtime(file, c.seconds, c.nanoseconds);
        EXPECT_EQ(file_stamp(file).to_json(), c.expected) << c.seconds << "." << c.nanoseconds;
    }
}

TEST_F(FileStampTest, StaysTheSameUntilTheFileIsWritten) {
    const std::string file = dir.write("a.md", "x");
    // A time far in the past makes the later write differ at once, without waiting for the clock
    // to tick.
    set_mtime(file, 1600000000, 0);
    const std::string first = file_stamp(file).to_json();
    EXPECT_EQ(file_stamp(file).to_json(), first);
    dir.write("a.md", "y");
    EXPECT_NE(file_stamp(file).to_json(), first);
}

TEST_F(FileStampTest, NullWhenTheFileOrAFolderOnItsPathDoesNotExist) {
    const std::string plain = dir.write("plain.md", "x");
    // The third path uses a regular file as a folder, which the system reports with a different
    // error than a missing name; both must give null, as must the empty path.
    for (const std::string& path : {dir / "missing.md", dir / "nope/a.md", plain + "/a.md", std::string()}) {
        const commands::Answer answer = file_stamp(path);
        EXPECT_TRUE(answer.ok()) << path;
        EXPECT_EQ(answer.to_json(), "null") << path;
    }
}

TEST_F(FileStampTest, FoldersHaveStampsAndLinksGiveTheirTargets) {
    std::filesystem::create_directory(dir / "sub");
    // 42,000,000 ns is 42 ms, so the stamp ends in 042.
    set_mtime(dir / "sub", 1500000000, 42000000);
    EXPECT_EQ(file_stamp(dir / "sub").to_json(), "1500000000042");

    const std::string target = dir.write("target.md", "x");
    set_mtime(target, 1400000000, 0);
    std::filesystem::create_symlink(target, dir / "link.md");
    // Sets the link's own time, unlike the target's, so the result shows which of the two was
    // read.
    set_mtime(dir / "link.md", 1300000000, 0, AT_SYMLINK_NOFOLLOW);
    EXPECT_EQ(file_stamp(dir / "link.md").to_json(), "1400000000000");
}

TEST_F(FileStampTest, OtherFailuresGiveTheSystemTextAlone) {
    // 300 bytes exceeds the 255-byte name limit of common Linux file systems.
    const std::string long_name = dir / std::string(300, 'n');
    EXPECT_EQ(error_of(file_stamp(long_name)), "File name too long (os error 36)");
    // A link may be created before its target exists, so the two can point at each other.
    std::filesystem::create_symlink(dir / "loop-b", dir / "loop-a");
    std::filesystem::create_symlink(dir / "loop-a", dir / "loop-b");
    EXPECT_EQ(error_of(file_stamp(dir / "loop-a")), "Too many levels of symbolic links (os error 40)");
}

}  // namespace
}  // namespace tl::files
