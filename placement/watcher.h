// Dropping a snap once the user moves or resizes the window by hand.
//
// The program's own snaps raise move/resize events like any other, so no flag
// tells them apart: every event bumps the window's generation and schedules a
// settle check; only the check of the latest event acts, and it compares where
// the window settled with where the snap should have put it.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/host.h"
#include "placement/win_fx.h"

namespace tl::placement {

inline constexpr std::chrono::milliseconds kSettleDelay{320};
// Deviation in pixels still counted as the snap's own geometry.
inline constexpr std::int64_t kSettleTolerance = 3;
// A scale factor that differs by more than this means another monitor.
inline constexpr double kScaleEpsilon = 0.01;

// Watches the window's moves and resizes for as long as it lives. Holds only
// a weak handle, so the watcher never keeps a closed window alive. `map` and
// `host` must outlive the window (both live until the process ends).
void install_watcher(WinFxMap& map, host::Host& host, host::WindowPtr window);

// Judges the window's geometry once its last move or resize has settled.
// `token` is the generation of the event that scheduled the check; a later
// event makes it stale. A snapped window found on a monitor with another scale
// gets the half-screen geometry again; one found more than the tolerance away
// from its expected rectangle loses its snap and its page gets "snap-changed".
// Failures end the check silently: the window may have closed meanwhile.
void settle_check(WinFxMap& map, host::Window& window, std::uint64_t token);

}  // namespace tl::placement
