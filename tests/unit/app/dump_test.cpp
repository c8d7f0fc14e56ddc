// The HTML dump mode: which command lines select it, and the real program
// converting, replacing, and failing without leaving a file behind.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dump.h"
#include "run_process.h"
#include "services/render/render_md.h"
#include "temp_dir.h"

namespace tl::app {
namespace {

// One command line and what it should select: input then output path, or nullopt when it is no
// dump request.
struct RequestCase {
    std::vector<std::string> args;
    std::optional<std::pair<std::string, std::string>> expected;
};

// The first argument equal to --dump-html decides, and the two after it are taken as they stand.
// In the a, --dump-html, b, c case the second flag therefore becomes the output path, and -x -y
// pass as file names. With fewer than two arguments left there is no request.
TEST(FindDumpRequestTest, FirstFlagAnywhereWithTwoArgumentsAfterIt) {
    using P = std::pair<std::string, std::string>;
    const RequestCase cases[] = {
        {{"tallowenmd", "--dump-html", "in.md", "out.html"}, P{"in.md", "out.html"}},
        {{"tallowenmd", "x.md", "--dump-html", "in.md", "out.html"}, P{"in.md", "out.html"}},
        {{"tallowenmd", "--dump-html", "in.md", "out.html", "extra"}, P{"in.md", "out.html"}},
        {{"--dump-html", "in.md", "out.html"}, P{"in.md", "out.html"}},  // even as the program path
        {{"tallowenmd", "--dump-html", "a", "--dump-html", "b", "c"}, P{"a", "--dump-html"}},
        {{"tallowenmd", "--dump-html", "-x", "-y"}, P{"-x", "-y"}},
        {{"tallowenmd", "--dump-html", "in.md"}, std::nullopt},
        {{"tallowenmd", "--dump-html"}, std::nullopt},
        {{"tallowenmd", "in.md", "out.html", "--dump-html"}, std::nullopt},
        {{"tallowenmd", "x", "--dump-html", "in.md"}, std::nullopt},
        {{"tallowenmd", "--DUMP-HTML", "in.md", "out.html"}, std::nullopt},
        {{"tallowenmd", "--dump-html=in.md", "out.html", "x"}, std::nullopt},
        {{"tallowenmd", "-dump-html", "in.md", "out.html"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const RequestCase& c : cases) {
        const std::optional<DumpRequest> found = find_dump_request(c.args);
        // Stops the test on a mismatch, since the checks below dereference expected whenever found
        // holds a value.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << ::testing::PrintToString(c.args);
        if (found) {
            EXPECT_EQ(found->input, c.expected->first);
            EXPECT_EQ(found->output, c.expected->second);
        }
    }
}

// Runs the built program as a child process, with a temporary folder per test for its files.
class DumpProcessTest : public ::testing::Test {
protected:
    // Puts the program path in front, so tests list only the arguments a user would type. Home,
    // configuration and runtime directories all point into the test's folder, keeping the user's
    // own out of the run.
    test::ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), kProgram);
        // No display and no session bus: whatever happens, no window can open
        // and no running instance can be reached.
        return test::run_process(
            args,
            {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
             "HOME=" + dir.path().string(), "XDG_CONFIG_HOME=" + (dir / "config"),
             "XDG_RUNTIME_DIR=" + dir.path().string()},
            dir.path().string());
    }

    // Gives nullopt for a file that cannot be opened and an empty string for an empty one, so
    // comparing with "" also proves that the file exists. Binary mode keeps the bytes as written.
    static std::optional<std::string> contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // TL_BINARY_DIR has to be a string literal: the path is joined to it at compile time.
    static constexpr const char* kProgram = TL_BINARY_DIR "/app/tallowenmd";
    static constexpr const char* kMarkdown = "# 标题\n\nSome *text* and `code`.\n";
    test::TempDir dir;
};

TEST_F(DumpProcessTest, WritesTheRenderersFragmentAndIgnoresOtherArguments) {
    const std::string input = dir.write("in.md", kMarkdown);
    // A decoy: were the file ahead of the flag rendered instead, the output would hold its
    // heading.
    dir.write("x.md", "# not this one");
    const std::string output = dir / "out.html";
    const test::ProcessResult result = run({dir / "x.md", "--dump-html", input, output});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.stderr_text;
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_EQ(contents(output), render::render_md(kMarkdown));
    // Looks for the characters themselves, because the comparison with render_md would also hold
    // if both sides garbled them alike.
    EXPECT_NE(contents(output)->find("标题"), std::string::npos);
}

TEST_F(DumpProcessTest, ReplacesAnExistingOutputWhole) {
    const std::string input = dir.write("in.md", "short");
    // Far longer than the new HTML, so writing over it without truncating would leave a tail of
    // z's.
    const std::string output = dir.write("out.html", std::string(10000, 'z'));
    const test::ProcessResult result = run({"--dump-html", input, output});
    EXPECT_EQ(result.status, 0) << result.stderr_text;
    EXPECT_EQ(contents(output), render::render_md("short"));
}

TEST_F(DumpProcessTest, KeepsAByteOrderMarkInTheText) {
    const std::string text = "\xEF\xBB\xBF# Title\n";
    const std::string input = dir.write("bom.md", text);
    const test::ProcessResult result = run({"--dump-html", input, dir / "out.html"});
    EXPECT_EQ(result.status, 0) << result.stderr_text;
    // The expected HTML comes from the text with its three mark bytes still in front, so dropping
    // them before rendering would show if the output differs.
    EXPECT_EQ(contents(dir / "out.html"), render::render_md(text));
}

TEST_F(DumpProcessTest, ReadsUtf16ByItsByteOrderMarkEitherEndFirst) {
    // The length is passed because the text is full of NUL bytes, at the first of which a plain C
    // string would end. It counts the 2-byte mark and eight 2-byte units: 2 + 8 * 2 = 18. The
    // second Chinese character, 98 98, reads the same in either order; the others tell the orders
    // apart.
    const std::string files[] = {
        dir.write("le.md", std::string("\xFF\xFE#\0 \0\x07\x68\x98\x98\n\0*\0a\0*\0", 18)),
        dir.write("be.md", std::string("\xFE\xFF\0#\0 \x68\x07\x98\x98\0\n\0*\0a\0*", 18)),
    };
    for (const std::string& input : files) {
        const test::ProcessResult result = run({"--dump-html", input, dir / "out.html"});
        EXPECT_EQ(result.status, 0) << input << result.stderr_text;
        // Spelled out rather than taken from render_md, since the conversion to UTF-8 is itself
        // under test.
        EXPECT_EQ(contents(dir / "out.html"), "<h1>标题</h1>\n<p><em>a</em></p>\n") << input;
    }
}

// A missing or unreadable input is an error, not an empty document: a line
// on standard error, status 101, and no output written or replaced.
TEST_F(DumpProcessTest, AnInputThatCannotBeReadFailsWith101AndWritesNothing) {
    // A folder with a Markdown name exists but cannot be read as a file, which gives error 21
    // where a missing path gives 2.
    std::filesystem::create_directory(dir / "folder.md");
    const std::pair<std::string, std::string> cases[] = {
        {dir / "missing.md", "读取失败：No such file or directory (os error 2)"},
        {dir / "nope/missing.md", "读取失败：No such file or directory (os error 2)"},
        {dir / "folder.md", "读取失败：Is a directory (os error 21)"},
    };
    for (const auto& [input, message] : cases) {
        const test::ProcessResult result = run({"--dump-html", input, dir / "new.html"});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 101) << input;
        // The whole of standard error is compared, so a second line or a missing newline fails
        // too.
        EXPECT_EQ(result.stderr_text, "[dump-html] " + message + " — " + input + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "new.html")) << input;

        // The same failure with an output already in place, which must keep its old content.
        dir.write("old.html", "old content");
        EXPECT_EQ(run({"--dump-html", input, dir / "old.html"}).status, 101);
        EXPECT_EQ(contents(dir / "old.html"), "old content") << input;
    }
}

TEST_F(DumpProcessTest, InputThatIsNotUtf8GivesAnEmptyFileAndStatusZero) {
    // The first has C4 followed by E3, which is no continuation byte; the second ends after two
    // bytes of a three-byte character.
    const std::string inputs[] = {
        dir.write("gbk.md", "# \xC4\xE3\xBA\xC3\n"),
        dir.write("cut.md", "# ok \xE4\xB8"),
    };
    for (const std::string& input : inputs) {
        const std::string output = dir / "out.html";
        // Put back for each input, so an empty result shows that the file was replaced and not
        // left alone.
        dir.write("out.html", "old content");
        const test::ProcessResult result = run({"--dump-html", input, output});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 0) << input << result.stderr_text;
        EXPECT_EQ(result.stderr_text, "") << input;
        EXPECT_EQ(contents(output), "") << input;
    }
}

TEST_F(DumpProcessTest, OutputInAMissingFolderFailsWith101AndWritesNothing) {
    const std::string input = dir.write("in.md", kMarkdown);
    const test::ProcessResult result = run({"--dump-html", input, dir / "nope/out.html"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 101);
    // Only the message is searched for here, leaving the rest of the line free.
    EXPECT_NE(result.stderr_text.find("写入失败：No such file or directory (os error 2)"), std::string::npos)
        << result.stderr_text;
    // The missing parent must not be created on the way to the error.
    EXPECT_FALSE(std::filesystem::exists(dir / "nope"));
}

TEST_F(DumpProcessTest, OutputThatIsAFolderFailsWith101) {
    const std::string input = dir.write("in.md", kMarkdown);
    std::filesystem::create_directory(dir / "out.html");
    const test::ProcessResult result = run({"--dump-html", input, dir / "out.html"});
    EXPECT_EQ(result.status, 101);
    EXPECT_NE(result.stderr_text.find("写入失败：Is a directory (os error 21)"), std::string::npos)
        << result.stderr_text;
    // Nothing may be left inside the folder that stood in the output's place.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out.html"));
}

TEST_F(DumpProcessTest, AFailedWriteIsReportedNotPassedOffAsSuccess) {
    // On Linux this device can be opened, but writes to it fail as if the disk were full. The
    // error thus comes after a successful open, unlike in the two tests above.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string input = dir.write("in.md", kMarkdown);
    const test::ProcessResult result = run({"--dump-html", input, "/dev/full"});
    EXPECT_EQ(result.status, 101);
    EXPECT_NE(result.stderr_text.find("写入失败：No space left on device (os error 28)"), std::string::npos)
        << result.stderr_text;
}

// Without a display and without a host: both answer on standard output and end.
TEST_F(DumpProcessTest, HelpAndVersionPrintAndExitZeroWithoutADisplay) {
    for (const char* flag : {"--help", "-h"}) {
        const test::ProcessResult help = run({flag});
        ASSERT_TRUE(help.finished);
        EXPECT_EQ(help.status, 0) << help.stderr_text;
        // rfind from position 0 can match only at the very start, so the usage line must come
        // first.
        EXPECT_EQ(help.stdout_text.rfind("Usage: tallowenmd [FILE]\n", 0), 0u) << help.stdout_text;
        EXPECT_NE(help.stdout_text.find("--dump-html INPUT OUTPUT"), std::string::npos);
        EXPECT_EQ(help.stderr_text, "");
    }
    // A file argument ahead of --version does not turn the run into a windowed start. The file is
    // never created here.
    const test::ProcessResult version = run({dir / "x.md", "--version"});
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.status, 0) << version.stderr_text;
    // An exact match, so a change of the program's version has to be made here as well.
    EXPECT_EQ(version.stdout_text, "tallowenmd 0.12.0\n");
    EXPECT_EQ(version.stderr_text, "");
}

TEST_F(DumpProcessTest, TooFewArgumentsAfterTheFlagStartWindowedAndWriteNothing) {
    const std::string input = dir.write("in.md", kMarkdown);
    const std::string would_be_output = dir / "out.html";
    // One argument follows the flag, so this is no dump request, although an input file comes
    // before it.
    const test::ProcessResult result = run({input, "--dump-html", would_be_output});
    ASSERT_TRUE(result.finished) << "the windowed start without a display must end";
    EXPECT_FALSE(std::filesystem::exists(would_be_output));
    EXPECT_EQ(result.stderr_text.find("写入失败"), std::string::npos);
    // The status is fixed only for a build that reports having no desktop host; otherwise the test
    // asks just that the run ends and writes nothing to the would-be output.
    if (result.stderr_text.find("[start] built without a desktop host") != std::string::npos) {
        EXPECT_EQ(result.status, 101);
    }
}

}  // namespace
}  // namespace tl::app
