// read_md: the checks in their order, the limit at its edge, bytes untouched.
#include <filesystem>

#include <sys/stat.h>

#include "files_fixture.h"
#include "services/files/file_commands.h"

namespace tl::files {
namespace {

using ReadMdTest = FilesTest;

TEST_F(ReadMdTest, AnswersEveryByteUntouched) {
    // A byte-order mark, CRLF, a lone CR, invalid UTF-8 and NUL all pass.
    const std::string content("\xEF\xBB\xBF# T\r\nx\ry\xFF\xFE\0z", 15);
    // The explicit length of 15 keeps the NUL and the 'z' after it, which a plain C string would
    // cut off. The JSON form is one decimal number per byte, so invalid UTF-8 needs no
    // replacement.
    const commands::Answer answer = read_md(dir.write("bom.md", content));
    ASSERT_TRUE(answer.ok());
    ASSERT_TRUE(answer.bytes);
    EXPECT_EQ(std::string(answer.bytes->begin(), answer.bytes->end()), content);
    EXPECT_EQ(answer.to_json(), "[239,187,191,35,32,84,13,10,120,13,121,255,254,0,122]");
}

TEST_F(ReadMdTest, AnEmptyFileAnswersAnEmptyArray) {
    const commands::Answer answer = read_md(dir.write("empty.md", ""));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.to_json(), "[]");
}

TEST_F(ReadMdTest, ReadsExactlyTheLimitAndRefusesOneByteMore) {
    const commands::Answer at_limit = read_md(sparse("limit.md", kDocumentLimit));
    ASSERT_TRUE(at_limit.ok()) << at_limit.message;
    // Only the count is compared. Turning the answer into JSON would write "0," for each zero
    // byte, about twice the size of the file.
    EXPECT_EQ(at_limit.bytes->size(), kDocumentLimit);

    const commands::Answer over = read_md(sparse("over.md", kDocumentLimit + 1));
    EXPECT_EQ(error_of(over), "文件超过 64MB，拒绝加载");
}

TEST_F(ReadMdTest, AFolderIsNotAFileAndTheMessageKeepsThePathAsPassed) {
    std::filesystem::create_directory(dir / "docs.md");
    // All three spellings lead to the same folder, and each must come back as it was given,
    // without the slash trimmed or the ".." resolved. The .md ending doesn't make a folder pass.
    for (const std::string& path : {dir / "docs.md", dir / "docs.md/", dir / "docs.md/../docs.md"}) {
        EXPECT_EQ(error_of(read_md(path)), "不是文件：" + path);
    }
}

TEST_F(ReadMdTest, AMissingFileOrFolderGivesThePathAndTheSystemText) {
    const std::string missing = dir / "missing.md";
    EXPECT_EQ(error_of(read_md(missing)), missing + ": No such file or directory (os error 2)");
    const std::string in_missing_folder = dir / "nope/a.md";
    EXPECT_EQ(error_of(read_md(in_missing_folder)),
              in_missing_folder + ": No such file or directory (os error 2)");
    // plain.md exists but is used as a folder, so the system reports error 20 where a missing
    // folder gives error 2.
    const std::string under_a_file = dir.write("plain.md", "x") + "/a.md";
    EXPECT_EQ(error_of(read_md(under_a_file)), under_a_file + ": Not a directory (os error 20)");
}

TEST_F(ReadMdTest, SymbolicLinksAreFollowed) {
    const std::string target = dir.write("target.md", "# linked");
    std::filesystem::create_symlink(target, dir / "link.md");
    const commands::Answer answer = read_md(dir / "link.md");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.bytes->size(), 8u);

    // The kind is judged on what the link leads to, while the message names the link itself.
    std::filesystem::create_directory_symlink(dir.path(), dir / "folder-link");
    EXPECT_EQ(error_of(read_md(dir / "folder-link")), "不是文件：" + (dir / "folder-link"));

    // Creating a link doesn't need its target to exist. Following it fails as for a missing file,
    // and the path shown is dangling.md, not gone.md.
    std::filesystem::create_symlink(dir / "gone.md", dir / "dangling.md");
    EXPECT_EQ(error_of(read_md(dir / "dangling.md")),
              (dir / "dangling.md") + ": No such file or directory (os error 2)");
}

TEST_F(ReadMdTest, UnreadableContentGivesTheSystemTextAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root";
    }
    const std::string locked = dir.write("locked.md", "secret");
    ::chmod(locked.c_str(), 0);
    // Looking up a file's metadata needs no read permission on it, so the file passes the kind
    // check and is refused only when its content is wanted. That error carries no path, unlike the
    // one for a missing file.
    EXPECT_EQ(error_of(read_md(locked)), "Permission denied (os error 13)");
}

TEST_F(ReadMdTest, DevicesPipesAndKernelFilesAreNotFiles) {
    EXPECT_EQ(error_of(read_md("/dev/zero")), "不是文件：/dev/zero");
    ASSERT_EQ(::mkfifo((dir / "pipe.md").c_str(), 0600), 0);
    EXPECT_EQ(error_of(read_md(dir / "pipe.md")), "不是文件：" + (dir / "pipe.md"));
    // Regular files to the system, and the program's environment inside.
    std::filesystem::create_symlink("/proc/self/environ", dir / "env.md");
    for (const std::string& path :
         {std::string("/proc/self/environ"), std::string(dir / "env.md"), std::string("/proc/self/cmdline"),
          std::string("/sys/kernel/mm/transparent_hugepage/enabled")}) {
        EXPECT_EQ(error_of(read_md(path)), "不是文件：" + path);
    }
}

}  // namespace
}  // namespace tl::files
