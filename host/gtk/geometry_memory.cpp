#include "host/gtk/geometry_memory.h"

namespace tl::host::gtk {
namespace {

bool on_some_monitor(const WindowState& s) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
    GdkRectangle want{s.x, s.y, static_cast<int>(s.width), static_cast<int>(s.height)};
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        if (gdk_rectangle_intersect(&want, &area, nullptr)) return true;
    }
    return false;
}

}  // namespace

void GeometryMemory::restore(GtkWindow* window, const WindowState& s, bool centred) {
    gtk_window_set_default_size(window, static_cast<int>(s.width), static_cast<int>(s.height));
    if (on_some_monitor(s)) {
        gtk_window_set_position(window, GTK_WIN_POS_NONE);
        gtk_window_move(window, s.x, s.y);
    } else if (centred) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_decorated(window, s.decorations ? TRUE : FALSE);
    if (s.maximized) gtk_window_maximize(window);
    if (s.fullscreen) gtk_window_fullscreen(window);
    // The stored visibility is not applied here: the page reveals the window
    // once its document is drawn, and the delayed show covers a page that
    // never does. Showing it now would flash an empty page.
    normal_ = s;
}

void GeometryMemory::normal_geometry(std::int32_t x, std::int32_t y, int width, int height) {
    normal_.x = x;
    normal_.y = y;
    normal_.width = static_cast<std::uint32_t>(width);
    normal_.height = static_cast<std::uint32_t>(height);
}

std::optional<WindowState> GeometryMemory::to_store(GtkWindow* window, bool maximized,
                                                    bool fullscreen) const {
    WindowState s = normal_;
    s.maximized = maximized;
    s.fullscreen = fullscreen;
    s.visible = gtk_widget_get_visible(GTK_WIDGET(window));
    s.decorations = gtk_window_get_decorated(window);
    if (s.width == 0 || s.height == 0) return std::nullopt;
    return s;
}

}  // namespace tl::host::gtk
