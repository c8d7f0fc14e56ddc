// open_external: three prefixes, byte for byte; nothing else reaches the
// desktop. A recording launcher stands in for it, so nothing is ever opened.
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

TEST(OpenExternalTest, OnlyTheThreeLowerCasePrefixesAreHandedOver) {
    // Near misses sit beside the accepted forms: one slash instead of two, backslashes, a leading
    // space or tab, a capital letter, a prefix cut short. A bare prefix is enough to pass.
    const SchemeCase cases[] = {
        {"http://example.com/a?b#c", true},
        {"https://example.com/", true},
        {"mailto:someone@example.com", true},
        {"mailto:", true},
        {"http://", true},
        {"https://", true},
        {"http://\xff", true},  // nothing after the prefix is looked at
        {"HTTP://example.com/", false},
        {"Https://example.com/", false},
        {"MAILTO:a@b", false},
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
        // A new recorder for each case, so that its list holds this case's launches alone.
        RecordingLauncher launcher;
        const commands::Answer answer = open_external(c.url, launcher.get());
        // The predicate and the command are checked against the same table, so they can't drift
        // apart.
        EXPECT_EQ(is_allowed_external_url(c.url), c.allowed) << c.url;
        if (c.allowed) {
            EXPECT_TRUE(answer.ok()) << c.url;
            EXPECT_EQ(answer.to_json(), "null");
            // Comparing the whole list proves one launch, not two, with the address unaltered.
            EXPECT_EQ(launcher.launched, std::vector<std::string>{c.url});
        } else {
            EXPECT_EQ(answer.kind, commands::Answer::Kind::Error) << c.url;
            // The refused address is repeated in full; for the empty one the message ends at the
            // colon.
            EXPECT_EQ(answer.message, "不允许的链接协议：" + c.url);
            EXPECT_TRUE(launcher.launched.empty()) << c.url;
        }
    }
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
