// Version differences of GTK and WebKitGTK, in one place. Everything else in
// host/gtk/ includes this instead of the toolkit headers.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
// Xlib's macros collide with the program's names (tl::Status, ...).
#undef Status
#undef None
#undef Bool
#undef Always
#undef Success
#endif

// Replies to script messages (the bridge answers every call through one) and
// the non-deprecated script evaluation both arrived in 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed (script message replies)"
#endif

namespace tl::host::gtk::compat {

// Runs a script in the page's main world and ignores its result.
inline void run_script(WebKitWebView* view, const char* script) {
    webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The per-window dark or light variant of the frame. X11 carries it as a window
// property the window manager may read; other backends have no per-window form.
inline void set_theme_variant(GtkWidget* toplevel, const char* variant) {
#ifdef GDK_WINDOWING_X11
    GdkWindow* w = gtk_widget_get_window(toplevel);
    if (w && GDK_IS_X11_WINDOW(w)) gdk_x11_window_set_theme_variant(w, const_cast<char*>(variant));
#else
    (void)toplevel;
    (void)variant;
#endif
}

// What the window system fills the window with before the toolkit's first
// frame: without it a window shown early is black until the loop gets to draw.
inline void set_window_background(GtkWidget* toplevel, const GdkRGBA& rgba) {
    if (GdkWindow* w = gtk_widget_get_window(toplevel)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_set_background_rgba(w, &rgba);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
}

// The toolkit's own fill of the window, seen before the page view first draws.
inline void set_toplevel_fill(GtkWidget* toplevel, const GdkRGBA& rgba) {
    gchar* colour = gdk_rgba_to_string(&rgba);
    gchar* rule = g_strdup_printf("window { background-color: %s; }", colour);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(toplevel), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    g_free(rule);
    g_free(colour);
}

// A current X server timestamp, so that focus requests are not taken for
// stale ones by focus-stealing prevention.
inline guint32 user_time(GtkWidget* toplevel) {
#ifdef GDK_WINDOWING_X11
    GdkWindow* w = gtk_widget_get_window(toplevel);
    if (w && GDK_IS_X11_WINDOW(w)) return gdk_x11_get_server_time(w);
#else
    (void)toplevel;
#endif
    return GDK_CURRENT_TIME;
}

}  // namespace tl::host::gtk::compat
