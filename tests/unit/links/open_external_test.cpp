// open_external: three schemes in any letter case, well-formed addresses
// only; nothing else reaches the desktop. A recording launcher stands in for it, so nothing is ever opened.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/links/open_external.h"

namespace tl::links {
namespace {

// Keeps each address it is given, in order, and answers with `failure`; an empty optional means
// the launch worked.
struct RecordingLauncher {
    std::vector<std::string> launched;
    std::optional<std::string> failure;

    UriLauncher get() {
        // The returned function holds a pointer to this object, so the recorder must stay in place
        // and outlive it. The address is stored before the answer is given, so a failing launch is
        // counted too.
        return [this](const std::string& uri) {
            launched.push_back(uri);
            return failure;
        };
    }
};

struct SchemeCase {
    std::string url;
    bool allowed;
};

TEST(OpenExternalTest, OnlyTheThreeSchemesAreHandedOverInAnyLetterCase) {
    const SchemeCase cases[] = {
        {"http://example.com/a?b#c", true},
        {"https://example.com/", true},
        {"mailto:someone@example.com", true},
        {"mailto:", true},
        {"HTTP://example.com/", true},
        {"Https://example.com/", true},
        {"MAILTO:a@b", true},
        {"https://例え.jp/パス", true},
        {"http:example.com", false},
        {"http:/example.com", false},
        {"https:/", false},
        {"http:\\\\example.com", false},
        {" https://example.com/", false},
        {"\thttp://example.com/", false},
        {"mailto", false},
        {"mail", false},
        {"", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tallowen://app/index.html", false},
        {"x-scheme-handler:thing", false},
        {"/usr/bin/xterm", false},
    };
    for (const SchemeCase& c : cases) {
        RecordingLauncher launcher;
        const commands::Answer answer = open_external(c.url, launcher.get());
        EXPECT_EQ(is_allowed_external_url(c.url), c.allowed) << c.url;
        if (c.allowed) {
            EXPECT_TRUE(answer.ok()) << c.url;
            EXPECT_EQ(answer.to_json(), "null");
            EXPECT_EQ(launcher.launched, std::vector<std::string>{c.url});
        } else {
            EXPECT_EQ(answer.kind, commands::Answer::Kind::Error) << c.url;
            EXPECT_EQ(answer.message, "不允许的链接协议：" + c.url);
            EXPECT_TRUE(launcher.launched.empty()) << c.url;
        }
    }
}

TEST(OpenExternalTest, AddressesThatHideTheirTextOrNameNoHostAreRefused) {
    const std::string long_url = "https://example.com/" + std::string(kMaxUrlBytes, 'a');
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.com/a b", "链接中含有空白或控制字符"},
        {"https://example.com/\x1b[2J", "链接中含有空白或控制字符"},
        {"https://example.com/\n", "链接中含有空白或控制字符"},
        {"https://example.com/\x7f", "链接中含有空白或控制字符"},
        {"https://example.com/\xc2\x85", "链接中含有空白或控制字符"},             // NEL
        {"https://example.com/\xe2\x80\xaegpj.exe", "链接中含有空白或控制字符"},  // right-to-left override
        {"https://example.com/\xe2\x81\xa6x", "链接中含有空白或控制字符"},        // isolate
        {"http://\xff", "链接中含有空白或控制字符"},                              // not UTF-8
        {"http://", "链接缺少主机名：http://"},
        {"HTTPS:///etc/passwd", "链接缺少主机名：HTTPS:///etc/passwd"},
        {"https://?q", "链接缺少主机名：https://?q"},
        {long_url, "链接过长"},
    };
    for (const auto& [url, message] : cases) {
        RecordingLauncher launcher;
        const commands::Answer answer = open_external(url, launcher.get());
        EXPECT_EQ(answer.kind, commands::Answer::Kind::Error) << url;
        EXPECT_EQ(answer.message, message) << url;
        EXPECT_TRUE(launcher.launched.empty()) << url;
    }
    RecordingLauncher launcher;
    const std::string at_limit = "https://example.com/" + std::string(kMaxUrlBytes - 20, 'a');
    EXPECT_TRUE(open_external(at_limit, launcher.get()).ok());
}

TEST(OpenExternalTest, ALauncherFailureAnswersItsTextUnchanged) {
    RecordingLauncher launcher;
    launcher.failure = "Operation not supported (os error 15)";
    const commands::Answer answer = open_external("https://example.com/", launcher.get());
    EXPECT_EQ(answer.kind, commands::Answer::Kind::Error);
    EXPECT_EQ(answer.message, "Operation not supported (os error 15)");
    // One entry means the failed launch was not tried again.
    EXPECT_EQ(launcher.launched.size(), 1u);
}

}  // namespace
}  // namespace tl::links
