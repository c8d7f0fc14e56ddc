#include "host/gtk/frame.h"

#include <algorithm>
#include <utility>

#include "host/gtk/guard.h"

namespace tl::host::gtk {
namespace {

// Left, right, top, bottom.
struct Margins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The shadow margins GTK announced for the toplevel, in logical pixels; none
// for a window with a server-side frame (or no X11 window at all).
Margins client_side_shadow(GdkWindow* window) {
    Margins m;
#ifdef GDK_WINDOWING_X11
    if (!window || !GDK_IS_X11_WINDOW(window)) return m;
    GdkDisplay* display = gdk_window_get_display(window);
    const Atom property = gdk_x11_get_xatom_by_name_for_display(display, "_GTK_FRAME_EXTENTS");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    XGetWindowProperty(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), property, 0, 4, False,
                       XA_CARDINAL, &type, &format, &count, &remaining, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (data && type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands 32-bit properties over as longs, in device pixels.
        const auto* v = reinterpret_cast<const long*>(data);
        const int scale = std::max(1, gdk_window_get_scale_factor(window));
        m = {static_cast<int>(v[0]) / scale, static_cast<int>(v[1]) / scale, static_cast<int>(v[2]) / scale,
             static_cast<int>(v[3]) / scale};
    }
    if (data) XFree(data);
#else
    (void)window;
#endif
    return m;
}

}  // namespace

bool can_place(GtkWidget* toplevel) {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(toplevel));
#else
    (void)toplevel;
    return false;
#endif
}

GdkRectangle visible_frame(GtkWidget* toplevel) {
    GdkWindow* window = gtk_widget_get_window(toplevel);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    const Margins shadow = client_side_shadow(window);
    frame.x += shadow.left;
    frame.y += shadow.top;
    frame.width = std::max(0, frame.width - shadow.left - shadow.right);
    frame.height = std::max(0, frame.height - shadow.top - shadow.bottom);
    return frame;
}

void move_and_resize(GtkWidget* toplevel, int x, int y, int width, int height) {
    GtkWindow* gtk_window = GTK_WINDOW(toplevel);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    // GTK's own record of the size it asked for, or its next layout would ask
    // for the old one again.
    gtk_window_resize(gtk_window, width, height);
    // The toplevel is larger than the client area by whatever GTK draws itself
    // (shadow, a client-side title bar).
    int client_w = 0, client_h = 0;
    gtk_window_get_size(gtk_window, &client_w, &client_h);
    const int extra_w = std::max(0, gdk_window_get_width(window) - client_w);
    const int extra_h = std::max(0, gdk_window_get_height(window) - client_h);
    const Margins shadow = client_side_shadow(window);
    // The window manager places the frame's corner where the toplevel's
    // corner is asked for; a shadow sits outside the visible frame.
    gdk_window_move_resize(window, x - shadow.left, y - shadow.top, width + extra_w, height + extra_h);
}

void PendingPlacement::move(GtkWidget* toplevel, int x, int y) {
    corner_ = GdkPoint{x, y};
    schedule(toplevel);
}

void PendingPlacement::resize(GtkWidget* toplevel, int width, int height) {
    client_ = GdkPoint{width, height};
    schedule(toplevel);
}

void PendingPlacement::cancel() {
    if (source_) g_source_remove(std::exchange(source_, 0));
    corner_.reset();
    client_.reset();
    toplevel_ = nullptr;
}

void PendingPlacement::schedule(GtkWidget* toplevel) {
    toplevel_ = toplevel;
    if (!source_) source_ = g_idle_add_full(G_PRIORITY_HIGH, send, this, nullptr);
}

gboolean PendingPlacement::send(gpointer data) {
    guarded("window", [&] {
        auto* self = static_cast<PendingPlacement*>(data);
        self->source_ = 0;
        const auto corner = std::exchange(self->corner_, std::nullopt);
        const auto client = std::exchange(self->client_, std::nullopt);
        GtkWidget* toplevel = std::exchange(self->toplevel_, nullptr);
        if (!toplevel) return;
        if (corner && client)
            move_and_resize(toplevel, corner->x, corner->y, client->x, client->y);
        else if (corner)
            gtk_window_move(GTK_WINDOW(toplevel), corner->x, corner->y);
        else if (client)
            gtk_window_resize(GTK_WINDOW(toplevel), client->x, client->y);
    });
    return G_SOURCE_REMOVE;
}

}  // namespace tl::host::gtk
