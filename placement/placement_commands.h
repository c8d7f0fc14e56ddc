// The page's commands for snapping and pinning its own window.
#pragma once

#include "host/host.h"
#include "placement/win_fx.h"
#include "services/commands/command_table.h"

namespace tl::placement {

// Registers snap_to {side}, snap_clear and set_pin {on}. Each acts on the
// window whose page called; `map` and `host` must outlive the table.
void register_placement_commands(tl::commands::CommandTable& table, WinFxMap& map, host::Host& host);

}  // namespace tl::placement
