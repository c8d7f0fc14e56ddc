// read_asset: base64 of an image's bytes, the image limit at its edge, and
// nothing but stored images: no devices, pipes, folders, kernel files or text.
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <fcntl.h>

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

// Six bytes, so the base64 of what follows them starts on a group boundary.
const std::string kGif = "GIF89a";
const std::string kGifBase64 = "R0lGODlh";

TEST_F(ReadAssetTest, EncodesStandardBase64WithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\0", 1), "AA=="},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(base64_of(read_asset(dir.write("img.gif", kGif + bytes))), kGifBase64 + expected);
    }
    EXPECT_EQ(base64_of(read_asset(dir.write("empty.png", ""))), "");
}

TEST_F(ReadAssetTest, LengthIsFourCharactersPerThreeBytesRoundedUp) {
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 100u, 4096u}) {
        const std::string text = base64_of(read_asset(dir.write("img.gif", kGif + std::string(n, 'q'))));
        EXPECT_EQ(text.size(), 4 * ((n + kGif.size() + 2) / 3)) << n;
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST_F(ReadAssetTest, ReadsExactlyTheLimitAndRefusesOneByteMore) {
    // Checked on the JSON text itself: parsing 45 MB back would dominate the test.
    const std::string limit = sparse("limit.gif", kImageLimit);
    {
        std::FILE* f = std::fopen(limit.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(kGif.data(), 1, kGif.size(), f);
        std::fclose(f);
    }
    const commands::Answer at_limit = read_asset(limit);
    ASSERT_TRUE(at_limit.ok()) << at_limit.message;
    const std::string json = at_limit.to_json();
    ASSERT_EQ(json.size(), 4 * ((kImageLimit + 2) / 3) + 2);
    EXPECT_EQ(json.substr(0, 9), "\"" + kGifBase64);
    EXPECT_EQ(json.substr(json.size() - 5), "AAA=\"");  // 2^25 bytes = 3k + 2
    EXPECT_EQ(json.find_first_not_of('A', 9), json.size() - 2);

    EXPECT_EQ(error_of(read_asset(sparse("over.png", kImageLimit + 1))), "图片超过 32MB");
}

TEST_F(ReadAssetTest, EveryImageTypeThePageShowsIsKnownByItsFirstBytes) {
    const std::string pad(32, '\0');
    const std::pair<const char*, std::string> images[] = {
        {"png", std::string("\x89PNG\r\n\x1A\n", 8) + pad},
        {"jpeg", "\xFF\xD8\xFF\xE0" + pad},
        {"gif87", "GIF87a" + pad},
        {"webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + pad},
        {"bmp", "BM" + pad},
        {"ico", std::string("\0\0\1\0\1\0", 6) + pad},
        {"avif", std::string("\0\0\0\x1C", 4) + "ftypavif" + pad},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"svg-prolog", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg/>"},
    };
    for (const auto& [name, bytes] : images) {
        const commands::Answer answer = read_asset(dir.write(std::string(name) + ".img", bytes));
        EXPECT_TRUE(answer.ok()) << name << ": " << answer.message;
    }
    const std::pair<const char*, std::string> others[] = {
        {"passwd.png", "root:x:0:0:root:/root:/bin/bash\n"},
        {"id_rsa.jpg", "-----BEGIN OPENSSH PRIVATE KEY-----\n"},
        {"page.svg", "<html><body>no drawing here</body></html>"},
        {"short.bmp", "BM"},
    };
    for (const auto& [name, bytes] : others) {
        const std::string path = dir.write(name, bytes);
        EXPECT_EQ(error_of(read_asset(path)), "不是图片：" + path) << name;
    }
}

TEST_F(ReadAssetTest, OnlyStoredFilesAreRead) {
    std::filesystem::create_directory(dir / "pics");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
    std::filesystem::create_symlink("/proc/self/environ", dir / "env.png");
    for (const std::string& path :
         {std::string(dir / "pics"), std::string(dir / "pipe.png"), std::string("/dev/zero"),
          std::string(dir / "zero.png"), std::string("/proc/self/environ"), std::string(dir / "env.png"),
          std::string("/sys/kernel/mm/transparent_hugepage/enabled")}) {
        EXPECT_EQ(error_of(read_asset(path)), "不是文件：" + path);
    }
}

TEST_F(ReadAssetTest, OneFileUnderManyNamesIsReadOnceAndAChangedFileAgain) {
    // Written long ago: a file written a moment ago is read every time.
    const struct timespec settled[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    const std::string image = dir.write("big.gif", kGif + "first");
    ASSERT_EQ(::utimensat(AT_FDCWD, image.c_str(), settled, 0), 0);
    for (int i = 0; i < 3; ++i)
        std::filesystem::create_symlink(image, dir / ("link" + std::to_string(i) + ".gif"));
    const commands::Answer first = read_asset(dir / "link0.gif");
    EXPECT_EQ(base64_of(first), kGifBase64 + "Zmlyc3Q=");
    EXPECT_FALSE(first.kept_name.empty()) << "a kept answer has a name the host can send instead";

    // The same size and last-write time: the kept answer is what the next name gets, shared.
    dir.write("big.gif", kGif + "other");
    ASSERT_EQ(::utimensat(AT_FDCWD, image.c_str(), settled, 0), 0);
    const commands::Answer second = read_asset(dir / "link1.gif");
    EXPECT_EQ(base64_of(second), kGifBase64 + "Zmlyc3Q=");
    EXPECT_EQ(second.kept_name, first.kept_name);
    EXPECT_EQ(second.text, first.text);

    // A write that moves the last-write time is read anew; written a moment
    // ago (here: stamped a minute ahead, so no slow run makes it old), it is
    // neither kept nor named.
    dir.write("big.gif", kGif + "third!");
    const struct timespec just_now[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, image.c_str(), just_now, 0), 0);
    const commands::Answer third = read_asset(dir / "link2.gif");
    EXPECT_EQ(base64_of(third), kGifBase64 + "dGhpcmQh");
    EXPECT_TRUE(third.kept_name.empty());
}

TEST_F(ReadAssetTest, MissingFileGivesThePathAndTheSystemText) {
    const std::string missing = dir / "nope/a.png";
    EXPECT_EQ(error_of(read_asset(missing)), missing + ": No such file or directory (os error 2)");
}

TEST_F(ReadAssetTest, AnswersAStringNeverAnArray) {
    const commands::Answer answer = read_asset(dir.write("a.gif", kGif + "abc"));
    EXPECT_FALSE(answer.bytes);
    EXPECT_TRUE(nlohmann::json::parse(answer.to_json()).is_string());
}

}  // namespace
}  // namespace tl::files
