// Installs the document service commands into the command table.
#pragma once

#include "services/commands/command_table.h"
#include "services/links/open_external.h"

namespace tl::services {

// read_md, file_stamp, read_asset, open_external and render_md. Tests pass
// their own launcher so that nothing is ever opened on the desktop.
void register_service_commands(commands::CommandTable& table,
                               links::UriLauncher launch = links::launch_with_desktop_default);

}  // namespace tl::services
