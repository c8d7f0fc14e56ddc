// read_asset: base64 of the bytes, the image limit at its edge, no type check.
#include <filesystem>

#include <sys/stat.h>

#include "files_fixture.h"
#include "services/files/file_commands.h"

namespace tl::files {
namespace {

using ReadAssetTest = FilesTest;

// Uses EXPECT because the ASSERT macros need a function that returns void. An answer that isn't a
// string comes back as empty text, so get() can't throw and hide the failure already noted.
std::string base64_of(const commands::Answer& answer) {
    EXPECT_TRUE(answer.ok()) << answer.message;
    const nlohmann::json value = nlohmann::json::parse(answer.to_json());
    EXPECT_TRUE(value.is_string());
    return value.is_string() ? value.get<std::string>() : std::string();
}

TEST_F(ReadAssetTest, EncodesStandardBase64WithPadding) {
    // The last two inputs give their length, or the NUL at the end would be lost. FB FF BF splits
    // into the six-bit values 62, 63, 62, 63, which the URL-safe alphabet would write with '-' and
    // '_'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\x89PNG\r\n\x1A\n\0", 9), "iVBORw0KGgoA"},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(base64_of(read_asset(dir.write("img.png", bytes))), expected);
    }
}

TEST_F(ReadAssetTest, LengthIsFourCharactersPerThreeBytesRoundedUp) {
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 100u, 4096u}) {
        const std::string text = base64_of(read_asset(dir.write("img.bin", std::string(n, 'q'))));
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3)) << n;
        // 100 bytes give 136 characters, longer than the 76 at which MIME encoders break a line,
        // so wrapped output would show here.
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST_F(ReadAssetTest, ReadsExactlyTheLimitAndRefusesOneByteMore) {
    // Checked on the JSON text itself: parsing 45 MB back would dominate the test.
    const commands::Answer at_limit = read_asset(sparse("limit.png", kImageLimit));
    ASSERT_TRUE(at_limit.ok()) << at_limit.message;
    const std::string json = at_limit.to_json();
    // The 2 counts the JSON quotes around the text: 2^25 bytes make 11184811 groups, so 44739244
    // characters and 44739246 with quotes.
    ASSERT_EQ(json.size(), 4 * ((kImageLimit + 2) / 3) + 2);
    EXPECT_EQ(json.substr(0, 9), "\"AAAAAAAA");
    EXPECT_EQ(json.substr(json.size() - 5), "AAA=\"");  // 2^25 bytes = 3k + 2
    // The search starts after the opening quote; the first character other than 'A' must be the
    // padding, just before the closing quote.
    EXPECT_EQ(json.find_first_not_of('A', 1), json.size() - 2);

    EXPECT_EQ(error_of(read_asset(sparse("over.png", kImageLimit + 1))), "图片超过 32MB");
}

TEST_F(ReadAssetTest, MissingFileGivesThePathAndTheSystemText) {
    const std::string missing = dir / "nope/a.png";
    EXPECT_EQ(error_of(read_asset(missing)), missing + ": No such file or directory (os error 2)");
}

TEST_F(ReadAssetTest, AFolderFailsAtTheReadWithTheSystemTextAlone) {
    std::filesystem::create_directory(dir / "pics");
    EXPECT_EQ(error_of(read_asset(dir / "pics")), "Is a directory (os error 21)");
}

TEST_F(ReadAssetTest, EndlessDevicesAndPipesNeitherHangNorFillTheMemory) {
    // Their metadata size is 0, so only the read itself can stop them.
    EXPECT_EQ(error_of(read_asset("/dev/zero")), "图片超过 32MB");
    // The pipe has no writer: a blocking open would wait for one forever, so an empty answer also
    // shows that the open doesn't block.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(base64_of(read_asset(dir / "pipe.png")), "");
}

TEST_F(ReadAssetTest, AnswersAStringNeverAnArray) {
    const commands::Answer answer = read_asset(dir.write("a.png", "abc"));
    EXPECT_FALSE(answer.bytes);
    EXPECT_TRUE(nlohmann::json::parse(answer.to_json()).is_string());
}

}  // namespace
}  // namespace tl::files
