/*
 * Sends snap_to, snap_clear and set_pin through the command table as a page would, with JSON text
 * and the label of the calling window. The label selects the window in the fake host, and the
 * shared record map keeps the side it was snapped to. Arguments of the wrong type end as Rejected
 * before a window is touched, while a refused side, a host failure or a closed window ends as
 * Error with its own message.
 */
#include "placement/placement_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "placement_fixture.h"

namespace tl::test {
namespace {

using commands::Answer;
using commands::CallContext;
using commands::CommandTable;

class PlacementCommandsTest : public PlacementTest {
protected:
    CommandTable table;
    // A second window, so that a command acting on the wrong one shows. The base class has already
    // built `host` when this runs.
    std::shared_ptr<FakeWindow> doc = host.add_window("doc-1");

    void SetUp() override { placement::register_placement_commands(table, map, host); }

    // `args` is raw JSON text, and an empty string stands for a call without arguments.
    Answer call(const char* name, const char* args, const char* window = "main") {
        return table.dispatch(name, args, CallContext{window});
    }
};

TEST_F(PlacementCommandsTest, SnapAndClearActOnTheCallingWindowOnly) {
    auto snapped = call("snap_to", R"({"side":"right"})", "doc-1");
    ASSERT_TRUE(snapped.ok()) << snapped.message;
    EXPECT_EQ(snapped.json, R"("right")");
    EXPECT_EQ(doc->position, (host::Point{960, 0}));
    EXPECT_TRUE(main->calls.empty());
    EXPECT_EQ(side_of("doc-1"), "right");
    EXPECT_FALSE(side_of("main"));

    // The second round has nothing left to undo and must still answer "none" without moving the
    // window away from its restored place.
    for (int i = 0; i < 2; ++i) {
        auto cleared = call("snap_clear", "", "doc-1");
        ASSERT_TRUE(cleared.ok()) << cleared.message;
        EXPECT_EQ(cleared.json, R"("none")");
    }
    EXPECT_EQ(doc->position, (host::Point{100, 100}));
}

TEST_F(PlacementCommandsTest, ARefusedSideIsTheCommandsOwnError) {
    // A string of the right type, so it gets past the argument check and the command itself
    // refuses it.
    auto answer = call("snap_to", R"({"side":"Left"})");
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.message, "side 只能是 left 或 right：Left");
    EXPECT_TRUE(main->calls.empty());
}

TEST_F(PlacementCommandsTest, HostFailuresBecomeTheCommandsError) {
    main->monitor.reset();
    auto snapped = call("snap_to", R"({"side":"left"})");
    EXPECT_EQ(snapped.kind, Answer::Kind::Error);
    EXPECT_EQ(snapped.message, "找不到当前显示器");

    // The fake fails the named operation with this text, which must reach the caller unchanged.
    main->failures["set_always_on_top"] = "no keep-above here";
    auto pinned = call("set_pin", R"({"on":true})");
    EXPECT_EQ(pinned.kind, Answer::Kind::Error);
    EXPECT_EQ(pinned.message, "no keep-above here");
}

TEST_F(PlacementCommandsTest, PinAnswersTheStateInForce) {
    // The same request twice: the command sets the state and doesn't toggle it.
    for (const char* args : {R"({"on":true})", R"({"on":true})"}) {
        auto answer = call("set_pin", args);
        ASSERT_TRUE(answer.ok()) << answer.message;
        EXPECT_EQ(answer.json, "true");
        EXPECT_TRUE(main->above);
    }
    auto off = call("set_pin", R"({"on":false})");
    EXPECT_EQ(off.json, "false");
    EXPECT_FALSE(main->above);
}

TEST_F(PlacementCommandsTest, MistypedArgumentsNeverReachTheWindow) {
    EXPECT_EQ(call("set_pin", R"({"on":"true"})").kind, Answer::Kind::Rejected);
    EXPECT_EQ(call("snap_to", R"({"side":1})").kind, Answer::Kind::Rejected);
    // `side` is required, so no arguments at all is rejected too; snap_clear accepts the same
    // empty text.
    EXPECT_EQ(call("snap_to", "").kind, Answer::Kind::Rejected);
    EXPECT_TRUE(main->calls.empty());
    EXPECT_FALSE(main->above);
}

TEST_F(PlacementCommandsTest, AWindowThatIsGoneGetsAnErrorNotACrash) {
    host.close("doc-1");
    for (const auto& [name, args] : {std::pair{"snap_to", R"({"side":"left"})"}, std::pair{"snap_clear", ""},
                                     std::pair{"set_pin", R"({"on":true})"}}) {
        auto answer = call(name, args, "doc-1");
        EXPECT_EQ(answer.kind, Answer::Kind::Error) << name;
        EXPECT_EQ(answer.message, "找不到窗口：doc-1") << name;
    }
    // The fixture still holds the closed window, so it can be checked that none of the three
    // commands reached it.
    EXPECT_TRUE(doc->calls.empty());
}

}  // namespace
}  // namespace tl::test
