/*
 * Snaps a fake window to one half of its monitor's work area and compares both the answered outer
 * rectangle and the window's real geometry with figures worked out by hand. The half is the work
 * area's width divided by two, rounded down; the frame is taken off to get the client size, which
 * never goes below 320 by 240 in these cases. The right half starts one half-width from the area's
 * left edge. Further tests fix the order of the two window calls, the refusal without a monitor
 * and the accepted side names.
 */
#include "placement/half_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placement_fixture.h"

namespace tl::test {
namespace {

using placement::apply_half_screen;
using placement::SnapRect;

// In each case `expected` has the position of `placed`, and its size is the client size plus the
// frame: 944 + 16 = 960 and 1001 + 39 = 1040. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct HalfCase {
    const char* name;
    host::Rect work_area;
    host::Size frame;
    const char* side;
    Geometry placed;    // outer position and client size after the snap
    SnapRect expected;  // outer rectangle answered
};

// Adds just the parameter interface, because TestWithParam would bring in a second ::testing::Test
// base beside the one from PlacementTest.
class HalfScreenGeometry : public PlacementTest, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(HalfScreenGeometry, PlacesTheWindowFlushOnTheChosenHalf) {
    const HalfCase& c = GetParam();
    main->monitor = host::Monitor{c.work_area, 1.0};
    main->frame = c.frame;

    auto expected = apply_half_screen(*main, c.side);

    ASSERT_TRUE(expected) << expected.error();
    // The answer and the window are checked separately: the first is what callers are told, the
    // second is what the fake window was really set to.
    EXPECT_EQ(*expected, c.expected);
    EXPECT_EQ(geometry_of(*main), c.placed);
}

// With an area starting at x = 64 and 2496 wide, the half is 1248 and the right one starts at 64 +
// 1248 = 1312. The narrow case gives 320 + 16 = 336 from x = 300, so it runs past the area's right
// edge at 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, HalfScreenGeometry,
    ::testing::Values(
        HalfCase{
            "full_hd_left", {0, 0, 1920, 1040}, {16, 39}, "left", {{0, 0}, {944, 1001}}, {0, 0, 960, 1040}},
        HalfCase{"full_hd_right",
                 {0, 0, 1920, 1040},
                 {16, 39},
                 "right",
                 {{960, 0}, {944, 1001}},
                 {960, 0, 960, 1040}},
        // The odd last column stays outside both halves.
        HalfCase{"odd_width_right",
                 {0, 0, 1919, 1040},
                 {16, 39},
                 "right",
                 {{959, 0}, {943, 1001}},
                 {959, 0, 959, 1040}},
        HalfCase{
            "odd_width_left", {0, 0, 1919, 1040}, {16, 39}, "left", {{0, 0}, {943, 1001}}, {0, 0, 959, 1040}},
        // Half minus the frame is 284: the client keeps 320, so the window is wider than half.
        HalfCase{"narrow_keeps_min_width",
                 {0, 0, 600, 1040},
                 {16, 39},
                 "right",
                 {{300, 0}, {320, 1001}},
                 {300, 0, 336, 1040}},
        HalfCase{"short_keeps_min_height",
                 {0, 0, 1920, 200},
                 {16, 39},
                 "left",
                 {{0, 0}, {944, 240}},
                 {0, 0, 960, 279}},
        // A panel on top and a screen left of and above the primary one.
        HalfCase{"negative_area_left",
                 {-1920, -300, 1920, 1040},
                 {16, 39},
                 "left",
                 {{-1920, -300}, {944, 1001}},
                 {-1920, -300, 960, 1040}},
        HalfCase{"negative_area_right",
                 {-1920, -300, 1920, 1040},
                 {16, 39},
                 "right",
                 {{-960, -300}, {944, 1001}},
                 {-960, -300, 960, 1040}},
        HalfCase{"offset_by_panel",
                 {64, 32, 2496, 1408},
                 {0, 0},
                 "right",
                 {{1312, 32}, {1248, 1408}},
                 {1312, 32, 1248, 1408}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, MovesBeforeResizing) {
    ASSERT_TRUE(apply_half_screen(*main, "left"));
    // The full list is compared, so a repeated or extra recorded call fails as well as a swapped
    // order.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"set_outer_position", "set_inner_size"}));
}

TEST_F(PlacementTest, NoMonitorRefusesWithoutChangingAnything) {
    main->monitor.reset();
    const Geometry before = geometry_of(*main);

    auto expected = apply_half_screen(*main, "left");

    ASSERT_FALSE(expected);
    EXPECT_EQ(expected.error(), "找不到当前显示器");
    EXPECT_EQ(geometry_of(*main), before);
    // Unchanged geometry alone would also fit a call that set the same values again; the empty
    // list rules that out.
    EXPECT_TRUE(main->calls.empty());
}

TEST(PlacementSides, OnlyExactLeftAndRightAreAccepted) {
    EXPECT_TRUE(placement::is_side("left"));
    EXPECT_TRUE(placement::is_side("right"));
    // Neither letter case nor surrounding spaces are forgiven.
    for (const char* refused : {"Left", "RIGHT", "top", "", "left ", " right"})
        EXPECT_FALSE(placement::is_side(refused)) << '"' << refused << '"';
    EXPECT_EQ(placement::side_error("top"), "side 只能是 left 或 right：top");
    EXPECT_EQ(placement::side_error(""), "side 只能是 left 或 right：");
}

}  // namespace
}  // namespace tl::test
