// The left or right half of the work area of the monitor a window is on.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"
#include "placement/win_fx.h"

namespace tl::placement {

inline constexpr std::uint32_t kMinClientWidth = 320;
inline constexpr std::uint32_t kMinClientHeight = 240;

// Exactly "left" or "right"; case matters.
bool is_side(std::string_view side);

// The refusal of any other side, naming the value exactly as it was sent.
std::string side_error(std::string_view side);

// Moves and sizes the window onto the half of its monitor's work area named by
// `side` (an accepted side) and returns the outer rectangle it should now
// have. The frame is measured before anything changes, so the outer edges sit
// flush with the work area. Position first, then size: a failed resize leaves
// the window moved, and the caller records no snap.
Result<SnapRect> apply_half_screen(host::Window& window, std::string_view side);

}  // namespace tl::placement
