/*
 * Checks snapping a window to a side, clearing the snap and pinning the window on top, against a
 * fake window that logs its calls and can be told to fail. Each snap works on two pieces of state:
 * the window itself and a map record holding the side, the way back and the expected rectangle.
 * The first snap stores the way back, later snaps keep it, and a clear uses it up. The tests
 * compare geometry, record and call order, so they often empty the call log just before the step
 * they examine.
 */
#include "placement/snap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "placement_fixture.h"

namespace tl::test {
namespace {

using placement::set_pin;
using placement::snap_clear;
using placement::snap_to;
using placement::SnapRect;

const Geometry kStart{{100, 100}, {1100, 820}};  // the fake window's initial geometry
// The size is smaller than the rectangle the record expects: 960 - 944 = 16 across and 1040 - 1001
// = 39 down. kRight starts at x 960, where the expected left rectangle ends (0 + 960).
const Geometry kLeft{{0, 0}, {944, 1001}};
const Geometry kRight{{960, 0}, {944, 1001}};

TEST_F(PlacementTest, SnapRecordsTheWayBackAndTheExpectedRectangle) {
    // Differs from the 1.0 an untouched window gives, so the check on fx->scale shows the value
    // was taken from the window.
    main->scale = 1.25;

    auto side = snap_to(map, *main, "left");

    ASSERT_TRUE(side) << side.error();
    EXPECT_EQ(*side, "left");
    EXPECT_EQ(geometry_of(*main), kLeft);
    auto fx = map.find("main");
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->side, "left");
    EXPECT_EQ(fx->restore, (SnapRect{100, 100, 1100, 820}));
    EXPECT_EQ(fx->expected, (SnapRect{0, 0, 960, 1040}));
    EXPECT_EQ(fx->scale, 1.25);
}

TEST_F(PlacementTest, LeftThenRightThenClearReturnsToTheFirstGeometry) {
    ASSERT_TRUE(snap_to(map, *main, "left"));
    // The window now stands at kLeft. If this second snap stored a new way back, the clear would
    // return to kLeft instead of kStart.
    ASSERT_TRUE(snap_to(map, *main, "right"));
    EXPECT_EQ(geometry_of(*main), kRight);
    main->calls.clear();

    ASSERT_TRUE(snap_clear(map, *main));

    EXPECT_EQ(geometry_of(*main), kStart);
    // The reverse of the snap: size first, then position.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"set_inner_size", "set_outer_position"}));
    // The record outlives the clear; only its snap fields are emptied.
    auto fx = map.find("main");
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->side);
    EXPECT_FALSE(fx->restore);
    EXPECT_FALSE(fx->expected);
    EXPECT_EQ(fx->scale, 1.0);  // history, not snap state
}

TEST_F(PlacementTest, AMaximizedOrFullScreenWindowLeavesThatStateToSnapAndReturnsToIt) {
    for (const host::SizeState state : {host::SizeState::Maximized, host::SizeState::Fullscreen}) {
        // A new map for each state, so the second round cannot pass on a record left by the first.
        placement::WinFxMap fresh;
        main->state = state;
        main->calls.clear();
        ASSERT_TRUE(snap_to(fresh, *main, "left"));
        // By now the window is Normal, so the state to return to must still be the one stored by
        // the first snap.
        ASSERT_TRUE(snap_to(fresh, *main, "right"));
        EXPECT_EQ(main->state, host::SizeState::Normal);
        EXPECT_EQ(geometry_of(*main), kRight);
        // Out of the state before the geometry changes.
        EXPECT_EQ(main->calls.front(), "set_size_state");

        main->calls.clear();
        ASSERT_TRUE(snap_clear(fresh, *main));
        EXPECT_EQ(main->state, state);
        // Going back to a maximized or full-screen window is one state change; no size or position
        // call goes with it.
        EXPECT_EQ(main->calls, std::vector<std::string>{"set_size_state"});
        EXPECT_EQ(fresh.find("main")->restore_state, host::SizeState::Normal);
    }
}

TEST_F(PlacementTest, SnappingTheSameSideAgainReappliesAndKeepsTheWayBack) {
    ASSERT_TRUE(snap_to(map, *main, "left"));
    // Set directly on the fake, so the record knows nothing of it. The later clear must give {100,
    // 100}, not {7, 9}.
    main->position = {7, 9};  // nudged within the snapped period
    main->calls.clear();

    ASSERT_TRUE(snap_to(map, *main, "left"));

    EXPECT_EQ(geometry_of(*main), kLeft);
    EXPECT_EQ(main->calls, (std::vector<std::string>{"set_outer_position", "set_inner_size"}));
    ASSERT_TRUE(snap_clear(map, *main));
    EXPECT_EQ(geometry_of(*main), kStart);
}

TEST_F(PlacementTest, ClearTwiceMovesNothingTheSecondTime) {
    ASSERT_TRUE(snap_to(map, *main, "right"));
    ASSERT_TRUE(snap_clear(map, *main));
    main->calls.clear();

    // Nothing to restore counts as success, not as an error.
    EXPECT_TRUE(snap_clear(map, *main));

    EXPECT_TRUE(main->calls.empty());
    EXPECT_EQ(geometry_of(*main), kStart);
}

TEST_F(PlacementTest, ClearOnAWindowNeverSnappedMovesNothing) {
    EXPECT_TRUE(snap_clear(map, *main));
    EXPECT_TRUE(main->calls.empty());
    EXPECT_EQ(geometry_of(*main), kStart);
}

TEST_F(PlacementTest, RefusedSidesChangeNothing) {
    // The match is exact: wrong case, another edge, an empty string and a trailing newline are all
    // refused.
    for (const std::string side : {"Left", "top", "", "right\n"}) {
        auto result = snap_to(map, *main, side);
        ASSERT_FALSE(result) << '"' << side << '"';
        EXPECT_EQ(result.error(), "side 只能是 left 或 right：" + side);
    }
    EXPECT_TRUE(main->calls.empty());
    EXPECT_EQ(geometry_of(*main), kStart);
    // A refused side must not leave even an empty record behind.
    EXPECT_FALSE(map.find("main"));
}

TEST_F(PlacementTest, RefusedSideLeavesAnExistingSnapAlone) {
    ASSERT_TRUE(snap_to(map, *main, "left"));
    ASSERT_FALSE(snap_to(map, *main, "Right"));
    EXPECT_EQ(side_of("main"), "left");
    EXPECT_EQ(geometry_of(*main), kLeft);
}

// Each window operation failing in turn during a snap.
struct SnapFailure {
    // Serves both as the key into main->failures and as the test's name suffix.
    const char* operation;
    Geometry after;  // the geometry left behind
};

class SnapFailures : public PlacementTest, public ::testing::WithParamInterface<SnapFailure> {};

TEST_P(SnapFailures, ReportTheHostTextAndRecordNoSnap) {
    main->failures[GetParam().operation] = "host says no";

    auto result = snap_to(map, *main, "left");

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "host says no");
    // A failing query or a failing move leaves kStart, because nothing has changed yet. Only a
    // failing resize comes after a successful move.
    EXPECT_EQ(geometry_of(*main), GetParam().after);
    EXPECT_FALSE(side_of("main"));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SnapFailures,
    ::testing::Values(SnapFailure{"outer_position", kStart}, SnapFailure{"inner_size", kStart},
                      SnapFailure{"scale_factor", kStart}, SnapFailure{"outer_size", kStart},
                      SnapFailure{"current_monitor", kStart}, SnapFailure{"set_outer_position", kStart},
                      // Moved, but not sized: no snap is recorded.
                      SnapFailure{"set_inner_size", {{0, 0}, {1100, 820}}}),
    [](const auto& info) { return std::string(info.param.operation); });

TEST_F(PlacementTest, FailedSwitchOfSidesKeepsTheFirstSnap) {
    ASSERT_TRUE(snap_to(map, *main, "left"));
    // Set after the first snap, which needs the same operation to succeed.
    main->failures["set_outer_position"] = "host says no";

    ASSERT_FALSE(snap_to(map, *main, "right"));

    auto fx = map.find("main");
    EXPECT_EQ(fx->side, "left");
    EXPECT_EQ(fx->restore, (SnapRect{100, 100, 1100, 820}));
}

TEST_F(PlacementTest, FailedRestoreReportsTheHostTextAndStillForgetsTheSnap) {
    for (const char* operation : {"set_inner_size", "set_outer_position"}) {
        SCOPED_TRACE(operation);
        // Without this, the failure from the previous round would break the snap that sets up this
        // one.
        main->failures.clear();
        ASSERT_TRUE(snap_to(map, *main, "left"));
        main->failures[operation] = "host says no";

        auto cleared = snap_clear(map, *main);

        ASSERT_FALSE(cleared);
        EXPECT_EQ(cleared.error(), "host says no");
        // The snap fields are emptied even when the restore fails, so a later clear has no way
        // back to retry.
        auto fx = map.find("main");
        EXPECT_FALSE(fx->side);
        EXPECT_FALSE(fx->restore);
        EXPECT_FALSE(fx->expected);
    }
    // A failed resize stops the restore before the move.
    main->failures.clear();
    ASSERT_TRUE(snap_to(map, *main, "left"));
    main->failures["set_inner_size"] = "host says no";
    main->calls.clear();
    ASSERT_FALSE(snap_clear(map, *main));
    EXPECT_EQ(main->calls, std::vector<std::string>{"set_inner_size"});
}

TEST_F(PlacementTest, PinTwiceAnswersTrueBothTimes) {
    // The second round shows that set_pin sets the value it is given and does not toggle.
    for (int i = 0; i < 2; ++i) {
        auto pinned = set_pin(*main, true);
        ASSERT_TRUE(pinned);
        EXPECT_TRUE(*pinned);
        EXPECT_TRUE(main->above);
    }
    auto unpinned = set_pin(*main, false);
    ASSERT_TRUE(unpinned);
    EXPECT_FALSE(*unpinned);
    EXPECT_FALSE(main->above);
}

TEST_F(PlacementTest, FailedPinReportsTheHostTextAndKeepsTheAttribute) {
    main->failures["set_always_on_top"] = "no keep-above here";
    auto pinned = set_pin(*main, true);
    ASSERT_FALSE(pinned);
    EXPECT_EQ(pinned.error(), "no keep-above here");
    EXPECT_FALSE(main->above);
}

TEST_F(PlacementTest, PinAndSnapLeaveEachOtherAlone) {
    ASSERT_TRUE(snap_to(map, *main, "right"));
    const auto snapped = map.find("main");

    ASSERT_TRUE(set_pin(*main, true));
    EXPECT_EQ(geometry_of(*main), kRight);
    EXPECT_EQ(map.find("main")->side, snapped->side);
    EXPECT_EQ(map.find("main")->restore, snapped->restore);

    ASSERT_TRUE(snap_to(map, *main, "left"));
    ASSERT_TRUE(snap_clear(map, *main));
    EXPECT_TRUE(main->above);
    // The log is never emptied in this test, so a count of 1 proves that neither the snaps nor the
    // clear touched the pin.
    EXPECT_EQ(std::count(main->calls.begin(), main->calls.end(), "set_always_on_top"), 1);
}

}  // namespace
}  // namespace tl::test
