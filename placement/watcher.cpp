/*
 * Turns bursts of move and resize events into one decision per pause. The event handler numbers
 * each event and posts a delayed check with that number. The check reads the window, compares its
 * token with a copy of the record, and then either applies the half again or measures how far the
 * window is from its expected place.
 */
#include "placement/watcher.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "placement/half_screen.h"

namespace tl::placement {

namespace {

// Signed 64-bit parameters keep unsigned widths from wrapping: 958 against 960 gives -2, within
// tolerance. A deviation of 3 still passes, 4 does not.
bool off_by_more_than_tolerance(std::int64_t actual, std::int64_t expected) {
    return std::llabs(actual - expected) > kSettleTolerance;
}

}  // namespace

void install_watcher(WinFxMap& map, host::Host& host, host::WindowPtr window) {
    std::weak_ptr<host::Window> weak = window;
    window->on_moved_or_resized([&map, &host, weak, label = window->label()] {
        // If two events take 7 and 8, the check holding 7 finds generation 8 in the record and
        // returns.
        const std::uint64_t token = map.update(label, [](WinFx& fx) { return ++fx.generation; });
        host.post_delayed(kSettleDelay, [&map, weak, token] {
            if (auto alive = weak.lock()) settle_check(map, *alive, token);
        });
    });
}

void settle_check(WinFxMap& map, host::Window& window, std::uint64_t token) {
    auto position = window.outer_position();
    if (!position) return;
    auto size = window.outer_size();
    if (!size) return;
    auto scale = window.scale_factor();
    if (!scale) return;

    const std::string label = window.label();
    // `find` returns a copy, so the window calls below run without the map's lock.
    auto fx = map.find(label);
    // A later event has scheduled a later check, which alone decides.
    if (!fx || fx->generation != token || !fx->side || !fx->expected) return;

    // Another monitor, or a frame redrawn out of the maximized or
    // full-screen state: stay snapped to the same side.
    const auto state = window.size_state();
    // With the state unreadable or not yet Normal, a pending refit does not apply the half; the
    // scale and distance tests still run.
    const bool refit = fx->refit && state && *state == host::SizeState::Normal;
    if (refit || std::abs(*scale - fx->scale) > kScaleEpsilon) {
        auto expected = apply_half_screen(window, *fx->side);
        if (!expected) return;
        // Stores the new rectangle for later checks to compare against. The values read above
        // predate this change, so the function returns without judging them.
        map.update_existing(label, [&](WinFx& record) {
            record.expected = *expected;
            record.scale = *scale;
            record.refit = false;
        });
        return;
    }

    const SnapRect& want = *fx->expected;
    const bool moved_by_hand = off_by_more_than_tolerance(position->x, want.x) ||
                               off_by_more_than_tolerance(position->y, want.y) ||
                               off_by_more_than_tolerance(size->width, want.width) ||
                               off_by_more_than_tolerance(size->height, want.height);
    if (!moved_by_hand) return;

    map.update_existing(label, [](WinFx& record) { record.forget_snap(); });
    (void)window.emit("snap-changed", "null");
}

}  // namespace tl::placement
