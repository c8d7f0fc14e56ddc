// Installs the document service commands into the command table.
#pragma once

#include "services/commands/command_table.h"
#include "services/links/open_external.h"

namespace tl::services {

// read_md, file_stamp, read_asset, open_external and render_md. open_external
// hands addresses to launch: the desktop's in the program, a recording one in
// tests, so that nothing is ever opened there.
void register_service_commands(commands::CommandTable& table, links::UriLauncher launch);

}  // namespace tl::services
