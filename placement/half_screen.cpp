/*
 * Moves a window to one half of its monitor's work area and sizes it to fit. The position is that
 * of the frame but the size that of the client area, so the frame's thickness is measured first
 * and taken off. All queries precede the first change, so a failed query leaves the window
 * untouched.
 */
#include "placement/half_screen.h"

#include <algorithm>
#include <cstdint>

namespace tl::placement {

namespace {

// A plain unsigned subtraction would wrap to a huge size when b is larger.
std::uint32_t minus_or_zero(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : 0;
}

}  // namespace

bool is_side(std::string_view side) {
    return side == "left" || side == "right";
}

std::string side_error(std::string_view side) {
    std::string text = "side 只能是 left 或 right：";
    text += side;
    return text;
}

Result<SnapRect> apply_half_screen(host::Window& window, std::string_view side) {
    using Out = Result<SnapRect>;

    auto outer = window.outer_size();
    if (!outer) return Out::fail(outer.error());
    auto inner = window.inner_size();
    if (!inner) return Out::fail(inner.error());
    const std::uint32_t frame_w = minus_or_zero(outer->width, inner->width);
    const std::uint32_t frame_h = minus_or_zero(outer->height, inner->height);

    auto monitor = window.current_monitor();
    if (!monitor) return Out::fail(monitor.error());
    if (!monitor->has_value()) return Out::fail("找不到当前显示器");
    const host::Rect area = (*monitor)->work_area;

    // With an odd width the last column belongs to neither half.
    const std::uint32_t half = area.width / 2;
    // Any side but "left" counts as right here; is_side is the check for that. The sum is 64-bit
    // because a monitor may start left of zero: -1920 + 960 gives -960.
    const std::int64_t x = side == "left" ? area.x : std::int64_t{area.x} + half;
    const host::Point position{static_cast<std::int32_t>(x), area.y};

    if (auto moved = window.set_outer_position(position); !moved) return Out::fail(moved.error());

    // For a 1920x1080 area and a frame adding 10x40, the client becomes 950x1040, unless a minimum
    // is larger; the window then outgrows its half.
    const host::Size client{std::max(minus_or_zero(half, frame_w), kMinClientWidth),
                            std::max(minus_or_zero(area.height, frame_h), kMinClientHeight)};
    if (auto sized = window.set_inner_size(client); !sized) return Out::fail(sized.error());

    // Worked out from the sizes requested, not queried again.
    return Out::ok(SnapRect{position.x, position.y, frame_w + client.width, frame_h + client.height});
}

}  // namespace tl::placement
