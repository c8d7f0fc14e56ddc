/*
 * Carries out snapping, its undoing and pinning as sequences of window calls that stop at the
 * first failure. Snapping reads the old geometry, leaves any special size state, applies the half
 * and only then writes the record in the map. Clearing takes the saved geometry out of that record
 * and applies it.
 */
#include "placement/snap.h"

#include <utility>

#include "placement/half_screen.h"

namespace tl::placement {

Result<std::string> snap_to(WinFxMap& map, host::Window& window, const std::string& side) {
    using Out = Result<std::string>;
    if (!is_side(side)) return Out::fail(side_error(side));

    // The way back, measured before anything moves.
    auto position = window.outer_position();
    if (!position) return Out::fail(position.error());
    auto client = window.inner_size();
    if (!client) return Out::fail(client.error());
    auto scale = window.scale_factor();
    if (!scale) return Out::fail(scale.error());
    auto state = window.size_state();
    if (!state) return Out::fail(state.error());
    // A maximized or full-screen window ignores its own geometry.
    if (*state != host::SizeState::Normal) {
        if (auto left = window.set_size_state(host::SizeState::Normal); !left) return Out::fail(left.error());
    }

    auto expected = apply_half_screen(window, side);
    if (!expected) return Out::fail(expected.error());

    // Outer position with client size, because snap_clear gives these back through
    // set_outer_position and set_inner_size.
    const SnapRect before{position->x, position->y, client->width, client->height};
    map.update(window.label(), [&](WinFx& fx) {
        // Only the first snap saves the way back. From 800x600 at (100, 80), "left" then "right"
        // still restores 800x600 at (100, 80), not the left half.
        if (!fx.side) {
            fx.restore = before;
            fx.restore_state = *state;
        }
        // Set but never cleared here, so a refit still pending from an earlier snap survives a
        // quick change of side.
        if (*state != host::SizeState::Normal) fx.refit = true;
        fx.side = side;
        fx.expected = *expected;
        fx.scale = *scale;
    });
    return Out::ok(side);
}

Status snap_clear(WinFxMap& map, host::Window& window) {
    // Copied out before forget_snap empties the fields, under one lock. With the side already
    // gone, the settle checks raised by the moves below return early.
    const auto [restore, state] = map.update(window.label(), [](WinFx& fx) {
        auto saved = std::pair(fx.restore, fx.restore_state);
        fx.forget_snap();
        return saved;
    });
    if (!restore) return Status::ok();
    // Its size before the snap was the window manager's to choose.
    if (state != host::SizeState::Normal) return window.set_size_state(state);

    // The reverse of the snap: size first, then position.
    if (auto sized = window.set_inner_size({restore->width, restore->height}); !sized) return sized;
    return window.set_outer_position({restore->x, restore->y});
}

Result<bool> set_pin(host::Window& window, bool on) {
    if (auto set = window.set_always_on_top(on); !set) return Result<bool>::fail(set.error());
    return Result<bool>::ok(on);
}

}  // namespace tl::placement
