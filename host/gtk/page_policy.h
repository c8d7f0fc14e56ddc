// What the webview may do on its own: it stays on the program's origin and
// opens no windows. Links leave only through the open_external command.
#pragma once

namespace tl::host::gtk {

class GtkHostWindow;

void attach_page_policy(GtkHostWindow& window);

}  // namespace tl::host::gtk
