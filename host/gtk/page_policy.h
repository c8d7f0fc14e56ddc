// What the webview may do on its own: it stays on the program's origin and
// opens no windows. Links leave only through the open_external command.
#pragma once

namespace tl::host::gtk {

class GtkHostWindow;

void attach_page_policy(GtkHostWindow& window);

// True once after the user pressed a mouse button or a key in the window's
// page, shortly before: a link leaves the program only when the user asked
// for it, not because a document's content did.
bool take_user_gesture(GtkHostWindow& window);

}  // namespace tl::host::gtk
