/*
 * Catches presses of the side buttons on the webview before the page sees them and emits an event
 * to the page in their place.
 */
#include "host/gtk/nav_buttons.h"

#include "host/gtk/guard.h"
#include "host/gtk/window.h"

namespace tl::host::gtk {
namespace {

// X numbers the side buttons of a mouse 8 (back) and 9 (forward).
constexpr guint BACK_BUTTON = 8;
constexpr guint FORWARD_BUTTON = 9;

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    return guarded(
        "nav",
        [&]() -> gboolean {
            // GTK reports a double click as an extra GDK_2BUTTON_PRESS on top of the two plain
            // presses; counting it would navigate three times.
            if (event->type != GDK_BUTTON_PRESS) return FALSE;
            const char* way = event->button == BACK_BUTTON      ? "\"back\""
                              : event->button == FORWARD_BUTTON ? "\"forward\""
                                                                : nullptr;
            if (!way) return FALSE;
            (void)static_cast<GtkHostWindow*>(data)->emit("nav-button", way);
            // TRUE ends the event here, so the page does not also get it as a click.
            return TRUE;
        },
        FALSE);
}

}  // namespace

void attach_nav_buttons(GtkHostWindow& window) {
    g_signal_connect(window.view(), "button-press-event", G_CALLBACK(on_button_press), &window);
}

}  // namespace tl::host::gtk
