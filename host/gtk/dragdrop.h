// Files dragged onto a window, reported to its page as the "__dragdrop" event
// ({type: "enter"|"over"|"leave"|"drop", paths, position}) instead of the
// webview navigating to the dropped file.
#pragma once

#include <string>
#include <vector>

#include "host/gtk/compat.h"

namespace tl::host::gtk {

class GtkHostWindow;

// One window's drag in progress.
struct DropTracking {
    bool active = false;        // a file drag is over the window
    bool drop_waiting = false;  // dropped before its data arrived
    bool data_requested = false;
    bool data_arrived = false;
    std::vector<std::string> paths;
    guint pending_leave = 0;  // idle source of a leave that a drop may cancel
    int x = 0;
    int y = 0;
    guint32 time = 0;
};

void attach_drag_drop(GtkHostWindow& window);
// Drops a pending leave notification; for a window going away.
void cancel_drag_drop(DropTracking& drop);

}  // namespace tl::host::gtk
