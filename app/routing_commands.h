// The page's side of routing: take_open_path, mark_opened and cli_file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/records.h"
#include "services/commands/command_table.h"

namespace tl::app {

// own_args is this process's own command line (program path first), the one
// cli_file answers from; never a handed-over one. on_opened runs on every
// mark_opened. records must outlive table.
void register_routing_commands(commands::CommandTable& table, Records& records,
                               std::vector<std::string> own_args, std::function<void()> on_opened = {});

}  // namespace tl::app
