// The mouse's back and forward buttons: the webview hands them to the page as
// clicks that do not say which button it was, so the host tells the page
// itself, with the event "nav-button" and "back" or "forward".
#pragma once

namespace tl::host::gtk {

class GtkHostWindow;

void attach_nav_buttons(GtkHostWindow& window);

}  // namespace tl::host::gtk
