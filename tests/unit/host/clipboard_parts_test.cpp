#include "host/clipboard_parts.h"

#include <gtest/gtest.h>

namespace tl::host {
namespace {

TEST(ClipboardParts, JoinsThePartsOfACopyExactlyOnce) {
    ClipboardParts parts;
    EXPECT_TRUE(parts.add(7, 0, "caf\xC3\xA9"));
    EXPECT_TRUE(parts.add(7, 1, " \xF0\x9F\x98\x80"));
    EXPECT_TRUE(parts.add(7, 2, "\n"));
    EXPECT_EQ(parts.take(7, 3), std::optional<std::string>("caf\xC3\xA9 \xF0\x9F\x98\x80\n"));
    EXPECT_EQ(parts.take(7, 3), std::nullopt);
}

TEST(ClipboardParts, AnEmptyCopyIsOneEmptyPart) {
    ClipboardParts parts;
    EXPECT_TRUE(parts.add(1, 0, ""));
    EXPECT_EQ(parts.take(1, 1), std::optional<std::string>(""));
}

struct Case {
    const char* what;
    std::size_t indexes[3];
    std::size_t count;
};

class Spoiled : public testing::TestWithParam<Case> {};

// A copy missing a part, with one twice, out of order, or taken with another
// count gives nothing rather than a text that is not what was selected.
TEST_P(Spoiled, GivesNothing) {
    const Case& c = GetParam();
    ClipboardParts parts;
    for (std::size_t index : c.indexes) parts.add(3, index, "x");
    EXPECT_EQ(parts.take(3, c.count), std::nullopt) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ClipboardParts, Spoiled,
                         testing::Values(Case{"a part missing", {0, 2, 3}, 3},
                                         Case{"a part twice", {0, 1, 1}, 3},
                                         Case{"out of order", {1, 0, 2}, 3},
                                         Case{"fewer than said", {0, 1, 2}, 4},
                                         Case{"more than said", {0, 1, 2}, 2}));

TEST(ClipboardParts, ANewCopyDropsWhatAnOlderOneLeft) {
    ClipboardParts parts;
    EXPECT_TRUE(parts.add(1, 0, "old "));
    EXPECT_TRUE(parts.add(2, 0, "new"));
    EXPECT_EQ(parts.take(1, 1), std::nullopt);
    EXPECT_TRUE(parts.add(2, 0, "new"));
    EXPECT_EQ(parts.take(2, 1), std::optional<std::string>("new"));
}

}  // namespace
}  // namespace tl::host
