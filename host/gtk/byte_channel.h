// Large command answers handed to the page as shared memory: the web process
// part of the program (host/gtk/webext) maps the memory file and gives the page
// an ArrayBuffer over it. The scheme route (ByteStore) remains the fallback
// for a page that runs without that part.
#pragma once

#include <string>
#include <string_view>

#include "host/gtk/compat.h"
#include "services/commands/command_table.h"

namespace tl::host::gtk {

// Where the web process part is: webext/ beside the executable (a build tree)
// or the installed library folder relative to it. Empty, with a line on
// standard error, when it is in neither: large answers are then much slower.
std::string web_extensions_directory();

// Sends the bytes under `token` to the view's page. False when the memory file
// cannot be made; the caller then answers through the scheme route.
bool send_bytes_to_page(WebKitWebView* view, const std::string& token, std::string_view bytes);
bool send_bytes_to_page(WebKitWebView* view, const std::string& token, const commands::Bytes& bytes);

}  // namespace tl::host::gtk
