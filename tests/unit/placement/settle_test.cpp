/*
 * Drives the watcher that decides whether a snapped window is still where its snap put it. Each
 * move or resize raises the record's generation and starts a check 320 ticks later on the fake
 * clock; a check overtaken by a newer event does nothing. The latest one compares the window with
 * the expected rectangle: up to three pixels off keeps the snap, more drops it and sends
 * snap-changed. A changed scale or a pending refit applies the half again instead. The tests move
 * the window, advance the clock, then read the record map and the sent events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "placement/snap.h"
#include "placement/watcher.h"
#include "placement_fixture.h"

namespace tl::test {
namespace {

using placement::install_watcher;
using placement::snap_clear;
using placement::snap_to;
using placement::SnapRect;

// Watched windows, snapped to the left half and settled: the program's own
// move and resize have had their checks.
class SettleTest : public PlacementTest {
protected:
    // The watcher goes in before the snap so that it sees the snap's own events. Advancing 320
    // lets their checks finish, so each test starts with no check waiting and no event sent.
    void SetUp() override {
        install_watcher(map, host, main);
        ASSERT_TRUE(snap_to(map, *main, "left"));
        host.advance(320);
        ASSERT_EQ(side_of("main"), "left") << "the program's own snap must not count as a move by hand";
        ASSERT_TRUE(host.events.empty());
    }

    // Advances the clock shared by all windows, so checks waiting for other windows may run as
    // well. Call it before the move under test.
    std::shared_ptr<FakeWindow> add_snapped(const std::string& label, const char* side) {
        auto w = host.add_window(label);
        install_watcher(map, host, w);
        EXPECT_TRUE(snap_to(map, *w, side));
        host.advance(320);
        return w;
    }

    std::size_t snap_changed_count(const std::string& label) const {
        std::size_t n = 0;
        for (const auto& e : host.events_for(label)) n += e.event == "snap-changed";
        return n;
    }
};

TEST_F(SettleTest, EveryMoveOrResizeCountsAsAGeneration) {
    const auto before = map.find("main")->generation;
    // Moving and resizing raise one event each, hence 2; three more notices make 5.
    EXPECT_EQ(before, 2u);  // the snap's own move and resize
    main->notify_geometry();
    main->notify_geometry();
    main->notify_geometry();
    EXPECT_EQ(map.find("main")->generation, before + 3);
}

TEST_F(SettleTest, LeavingTheMaximizedStateAppliesTheHalfAgainWithTheRedrawnFrame) {
    auto w = host.add_window("doc-1");
    install_watcher(map, host, w);
    w->state = host::SizeState::Maximized;
    // With this frame the left-over client size for the half is 960 by 1016, since 1040 - 24 =
    // 1016.
    w->frame = {0, 24};  // a maximized frame: no side borders, a thinner title bar
    ASSERT_TRUE(snap_to(map, *w, "right"));
    // The window manager leaves the state and draws the normal frame.
    w->frame = {16, 39};
    // Under the normal frame a 960 by 1016 client measures 976 by 1055 outside, 16 and 15 pixels
    // too much. Judged as a manual resize that would drop the snap; the check must fit the half
    // again instead.
    w->notify_geometry();
    host.advance(320);

    EXPECT_EQ(geometry_of(*w), (Geometry{{960, 0}, {944, 1001}}));
    EXPECT_EQ(side_of("doc-1"), "right");
    EXPECT_EQ(map.find("doc-1")->expected, (SnapRect{960, 0, 960, 1040}));
    EXPECT_EQ(snap_changed_count("doc-1"), 0u);
    // The refit is used up once, so later moves by hand are judged as usual.
    EXPECT_FALSE(map.find("doc-1")->refit);
}

struct Nudge {
    const char* name;
    int dx, dy;  // outer position change
    int dw, dh;  // client size change
    bool drops;
};

class SettleNudges : public SettleTest, public ::testing::WithParamInterface<Nudge> {};

TEST_P(SettleNudges, ToleratesThreePixelsAndDropsMore) {
    const Nudge& n = GetParam();
    auto other = add_snapped("doc-1", "right");
    // Position and size are set directly and announced once, so the check sees both changes
    // together.
    main->position = {main->position.x + n.dx, main->position.y + n.dy};
    main->inner = {main->inner.width + n.dw, main->inner.height + n.dh};
    const Geometry placed = geometry_of(*main);
    main->notify_geometry();

    // One tick before the check is due the record must be untouched, whatever the size of the
    // nudge.
    host.advance(319);
    EXPECT_EQ(side_of("main"), "left") << "judged before the drag paused";
    host.advance(1);

    if (n.drops) {
        EXPECT_FALSE(side_of("main"));
        auto fx = map.find("main");
        // The place to go back to is forgotten with the snap, so the next snap records a new one.
        EXPECT_FALSE(fx->restore);
        EXPECT_FALSE(fx->expected);
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_EQ(host.events[0].window, "main");
        EXPECT_EQ(host.events[0].event, "snap-changed");
        EXPECT_EQ(host.events[0].payload_json, "null");
        EXPECT_EQ(geometry_of(*main), placed) << "left where the user put it";
    } else {
        EXPECT_EQ(side_of("main"), "left");
        EXPECT_TRUE(host.events.empty());
    }
    // The other snapped window is not concerned either way.
    EXPECT_EQ(side_of("doc-1"), "right");
    EXPECT_EQ(snap_changed_count("doc-1"), 0u);
    (void)other;
}

// Three and four pixels stand on either side of the limit. Each axis is judged alone: up_left_3 is
// over four pixels away along the diagonal and still keeps the snap.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettleNudges,
    ::testing::Values(Nudge{"right_2", 2, 0, 0, 0, false}, Nudge{"down_3", 0, 3, 0, 0, false},
                      Nudge{"up_left_3", -3, -3, 0, 0, false}, Nudge{"wider_3_shorter_3", 0, 0, 3, -3, false},
                      Nudge{"right_4", 4, 0, 0, 0, true}, Nudge{"left_4", -4, 0, 0, 0, true},
                      Nudge{"down_4", 0, 4, 0, 0, true}, Nudge{"narrower_4", 0, 0, -4, 0, true},
                      Nudge{"taller_4", 0, 0, 0, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettleTest, OnlyTheLatestEventsCheckDecides) {
    main->user_moves_to({1, 0});  // within tolerance
    host.advance(200);
    main->user_moves_to({300, 200});  // a real drag, later in the same burst

    // The moves came at 0 and 200, so their checks are due at 320 and 520. This reaches 320, where
    // the older check finds a newer generation and leaves the decision to the other.
    host.advance(120);  // the first check runs now, against a window that has moved
    EXPECT_EQ(side_of("main"), "left");
    EXPECT_TRUE(host.events.empty());

    // Now at 519; the single tick below reaches 520.
    host.advance(199);
    EXPECT_EQ(side_of("main"), "left");
    host.advance(1);
    EXPECT_FALSE(side_of("main"));
    EXPECT_EQ(snap_changed_count("main"), 1u);
}

TEST_F(SettleTest, ADragThatReturnsBeforeItPausesKeepsTheSnap) {
    main->user_moves_to({400, 300});
    host.advance(100);
    // Two and one pixels from the snapped corner at (0, 0). This event's check, due at 420, is the
    // one that counts, and the far position in between is never judged.
    main->user_moves_to({2, 1});
    host.advance(1000);
    EXPECT_EQ(side_of("main"), "left");
    EXPECT_TRUE(host.events.empty());
}

TEST_F(SettleTest, AScaleChangeReappliesTheSameSideWithoutAnEvent) {
    // Dragged onto a second monitor with another scale factor.
    main->monitor = host::Monitor{{1920, 0, 2560, 1400}, 1.5};
    main->scale = 1.5;
    main->user_moves_to({2300, 200});

    host.advance(320);

    // Half of 2560 is 1280; less the 16 by 39 frame, the client is 1264 by 1361.
    EXPECT_EQ(geometry_of(*main), (Geometry{{1920, 0}, {1264, 1361}}));
    auto fx = map.find("main");
    EXPECT_EQ(fx->side, "left");
    EXPECT_EQ(fx->expected, (SnapRect{1920, 0, 1280, 1400}));
    EXPECT_EQ(fx->scale, 1.5);
    // The place to restore is still the one from before the first snap. It pairs the outer
    // position with the client size, 1100 by 820, whereas `expected` holds the outer size.
    EXPECT_EQ(fx->restore, (SnapRect{100, 100, 1100, 820}));
    EXPECT_TRUE(host.events.empty());

    // The re-applied geometry's own events settle quietly too.
    host.advance(1000);
    EXPECT_EQ(side_of("main"), "left");
    EXPECT_TRUE(host.events.empty());

    ASSERT_TRUE(snap_clear(map, *main));
    EXPECT_EQ(geometry_of(*main), (Geometry{{100, 100}, {1100, 820}}));
}

TEST_F(SettleTest, ScaleWithinOneHundredthIsTheSameMonitorKind) {
    main->monitor = host::Monitor{{1920, 0, 2560, 1400}, 1.0};
    // Within 0.01 of the scale noted at the snap, so the move counts as a drag by hand and the
    // window stays where it was dropped, on the other monitor.
    main->scale = 1.009;
    main->user_moves_to({2300, 200});

    host.advance(320);

    EXPECT_FALSE(side_of("main"));
    EXPECT_EQ(snap_changed_count("main"), 1u);
    EXPECT_EQ(main->position, (host::Point{2300, 200}));
}

TEST_F(SettleTest, AFailedReapplyEndsSilently) {
    // The changed scale asks for the half to be applied again, which fails without a monitor. The
    // side is kept and the page hears nothing.
    main->monitor.reset();
    main->scale = 2.0;
    main->user_moves_to({2300, 200});
    host.advance(320);
    EXPECT_EQ(side_of("main"), "left");
    EXPECT_TRUE(host.events.empty());
}

TEST_F(SettleTest, AFailedQueryEndsTheCheckSilently) {
    for (const char* operation : {"outer_position", "outer_size", "scale_factor"}) {
        SCOPED_TRACE(operation);
        // Replaces the whole map, so just one query fails in each round. The move is far beyond
        // the tolerance and would drop the snap if the query worked.
        main->failures = {{operation, "gone"}};
        main->user_moves_to({500, 500});
        host.advance(320);
        EXPECT_EQ(side_of("main"), "left");
        EXPECT_TRUE(host.events.empty());
    }
}

TEST_F(SettleTest, AFailedEventSendStillDropsTheSnap) {
    main->failures["emit"] = "page gone";
    main->user_moves_to({500, 500});
    host.advance(320);
    // The record is cleared whether or not the page can be told.
    EXPECT_FALSE(side_of("main"));
}

TEST_F(SettleTest, ClearingWhileACheckWaitsSendsNoEvent) {
    main->user_moves_to({500, 500});
    // The side is already gone when the waiting check runs, so there is no snap left to report as
    // lost.
    ASSERT_TRUE(snap_clear(map, *main));
    host.advance(1000);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(geometry_of(*main), (Geometry{{100, 100}, {1100, 820}}));
}

TEST_F(SettleTest, ADroppedSnapStartsANewPeriodFromWhereTheUserLeftIt) {
    main->user_moves_to({500, 400});
    host.advance(320);
    ASSERT_FALSE(side_of("main"));

    ASSERT_TRUE(snap_to(map, *main, "right"));
    host.advance(320);
    ASSERT_TRUE(snap_clear(map, *main));
    // The drag changed only the position, so the size kept for this new period is the left half's
    // client, 944 by 1001, and not the 1100 by 820 from before the first snap.
    EXPECT_EQ(geometry_of(*main), (Geometry{{500, 400}, {944, 1001}}));
}

// A window with a minimum client width the half cannot hold.
class StubbornWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    // Reports success although the width was raised, so snap_to can't tell that the half didn't
    // fit; only the later check can.
    Status set_inner_size(host::Size s) override {
        s.width = std::max<std::uint32_t>(s.width, 1000);
        return FakeWindow::set_inner_size(s);
    }
};

TEST_F(PlacementTest, AWindowThatCannotTakeTheHalfLosesItsSnapLikeAManualResize) {
    host::WindowConfig config;
    config.label = "doc-2";
    auto stubborn = std::make_shared<StubbornWindow>(host, config);
    // Put into the host by hand, because add_window would create a plain FakeWindow.
    host.windows["doc-2"] = stubborn;
    install_watcher(map, host, stubborn);

    ASSERT_TRUE(snap_to(map, *stubborn, "left"));
    host.advance(320);

    // Half of 1920 is 960, so a client of 1000 is at least 40 pixels too wide, far over the
    // tolerance.
    EXPECT_FALSE(side_of("doc-2"));
    EXPECT_EQ(host.events_for("doc-2").size(), 1u);
}

TEST_F(SettleTest, AClosedWindowIsNotKeptAliveAndItsPendingCheckIsHarmless) {
    std::weak_ptr<FakeWindow> weak = main;
    main->user_moves_to({500, 500});
    host.close("main");
    // With the host's and the fixture's references gone, the window can survive only if the
    // watcher or its waiting check owns it.
    main.reset();

    EXPECT_TRUE(weak.expired()) << "the watcher must not own its window";
    host.advance(320);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(side_of("main"), "left") << "the record outlives the window";
}

TEST_F(SettleTest, AClosedButStillReferencedWindowEndsTheCheckSilently) {
    main->user_moves_to({500, 500});
    // The fixture's pointer keeps the object alive, so the check can still reach it but must not
    // report a lost snap for a closed window.
    host.close("main");
    host.advance(320);
    EXPECT_TRUE(host.events.empty());
}

}  // namespace
}  // namespace tl::test
