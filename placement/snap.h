// Snapping a window to half of its monitor and back, and keeping it on top.
// Each call runs on the event-loop thread for the window whose page asked.
#pragma once

#include <string>

#include "host/host.h"
#include "placement/win_fx.h"

namespace tl::placement {

// Snaps the window to `side` (out of the maximized or full-screen state
// first) and answers the side applied. The geometry from
// before the first snap of a snapped period is kept, so switching sides never
// loses the way back. Nothing is recorded unless the whole geometry applied.
Result<std::string> snap_to(WinFxMap& map, host::Window& window, const std::string& side);

// Forgets the snap first and then returns the window to its pre-snap client
// size and outer position, or maximizes it again (full screen again) when it
// was so before the snap; a window that is not snapped does not move. A
// failed change is reported, but the snap stays forgotten.
Status snap_clear(WinFxMap& map, host::Window& window);

// Sets the window's always-on-top attribute and answers the value now in
// force. Independent of snapping.
Result<bool> set_pin(host::Window& window, bool on);

}  // namespace tl::placement
