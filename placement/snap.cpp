#include "placement/snap.h"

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

    auto expected = apply_half_screen(window, side);
    if (!expected) return Out::fail(expected.error());

    const SnapRect before{position->x, position->y, client->width, client->height};
    map.update(window.label(), [&](WinFx& fx) {
        if (!fx.side) fx.restore = before;
        fx.side = side;
        fx.expected = *expected;
        fx.scale = *scale;
    });
    return Out::ok(side);
}

Status snap_clear(WinFxMap& map, host::Window& window) {
    auto restore = map.update(window.label(), [](WinFx& fx) {
        auto saved = fx.restore;
        fx.forget_snap();
        return saved;
    });
    if (!restore) return Status::ok();

    // The reverse of the snap: size first, then position.
    if (auto sized = window.set_inner_size({restore->width, restore->height}); !sized) return sized;
    return window.set_outer_position({restore->x, restore->y});
}

Result<bool> set_pin(host::Window& window, bool on) {
    if (auto set = window.set_always_on_top(on); !set) return Result<bool>::fail(set.error());
    return Result<bool>::ok(on);
}

}  // namespace tl::placement
