// Installs the document service commands into the command table.
#pragma once

#include "services/commands/command_table.h"
#include "services/links/open_external.h"
#include "services/render_ahead.h"

namespace tl::services {

// read_md, file_stamp, read_asset, open_external and render_md. open_external
// hands addresses to launch: the desktop's in the program, a recording one in
// tests, so that nothing is ever opened there. render_md answers from ahead,
// when given, for the text it rendered before the page asked.
void register_service_commands(commands::CommandTable& table, links::UriLauncher launch,
                               RenderAhead* ahead = nullptr);

}  // namespace tl::services
