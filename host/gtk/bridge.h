// The host side of window.__HOST__: one message handler per window that
// answers each page call once, with the calling window taken from the view the
// message came from.
#pragma once

namespace tl::host::gtk {

class GtkHostWindow;

void attach_bridge(GtkHostWindow& window);

}  // namespace tl::host::gtk
