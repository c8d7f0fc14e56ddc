/*
 * Turns GTK's drag signals on the web view into page events, with the window's DropTracking as the
 * state the handlers share. Motion requests the URI list, the data handler fills the paths, and
 * the drop is reported once both the drop and its data are in, whichever comes first. A leave is
 * held back for one idle turn, so that a drop or a new motion can cancel it.
 */
#include "host/gtk/dragdrop.h"

#include <nlohmann/json.hpp>

#include "host/gtk/guard.h"
#include "host/gtk/window.h"
#include "services/commands/path_text.h"

namespace tl::host::gtk {
namespace {

using nlohmann::json;

GdkAtom uri_list() {
    return gdk_atom_intern_static_string("text/uri-list");
}

// Only drags that carry files are ours; text dragged inside the page stays
// with the webview.
bool carries_files(GdkDragContext* context) {
    // Atoms are interned, so comparing the pointers compares the target names.
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list()) return true;
    return false;
}

// Reads position and paths from the tracking state, so it has to run before reset clears the
// paths.
void notify(GtkHostWindow& window, const char* type, bool with_paths) {
    const DropTracking& d = window.drop();
    json payload{{"type", type}};
    if (std::string_view(type) != "leave") payload["position"] = {{"x", d.x}, {"y", d.y}};
    std::string text = payload.dump();
    if (with_paths) {
        // Written by hand: each path in the bridge's path form, which keeps
        // names that are not UTF-8.
        text.pop_back();
        // The closing brace was just removed and is put back after the list: {"type":"over"} would
        // become {"type":"over","paths":["/a.md"]}. With no paths the list is [].
        text += ",\"paths\":[";
        for (std::size_t i = 0; i < d.paths.size(); ++i) {
            if (i > 0) text += ',';
            text += commands::path_to_json(d.paths[i]);
        }
        text += "]}";
    }
    (void)window.emit("__dragdrop", text);
}

// Readies the state for the next drag. Position and time stay, as the next motion overwrites them.
void reset(DropTracking& d) {
    cancel_drag_drop(d);
    d.active = false;
    d.drop_waiting = false;
    d.data_requested = false;
    d.data_arrived = false;
    d.paths.clear();
}

void finish_drop(GtkHostWindow& window) {
    notify(window, "drop", true);
    reset(window.drop());
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    return guarded(
        "drop",
        [&]() -> gboolean {
            auto& window = *static_cast<GtkHostWindow*>(data);
            if (!carries_files(context)) return FALSE;
            DropTracking& d = window.drop();
            // A motion soon after a leave takes the leave back. The drag is then still active, so
            // the page gets "over" and no second "enter".
            cancel_drag_drop(d);
            d.x = x;
            d.y = y;
            d.time = time;
            if (!d.active) {
                d.active = true;
                d.paths.clear();
                if (!d.data_requested) {
                    // Set before the request, because on_data uses this flag to tell our data from
                    // the webview's, and the data may arrive during the call.
                    d.data_requested = true;
                    gtk_drag_get_data(widget, context, uri_list(), time);
                }
                // Carries the paths that have arrived by now; when the source answers later, the
                // list is empty here and the page gets the paths with "drop".
                notify(window, "enter", true);
            } else {
                notify(window, "over", false);
            }
            gdk_drag_status(context, GDK_ACTION_COPY, time);
            return TRUE;
        },
        FALSE);
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
             guint time, gpointer data) {
    guarded("drop", [&] {
        auto& window = *static_cast<GtkHostWindow*>(data);
        DropTracking& d = window.drop();
        if (!d.data_requested) return;  // the webview's own request
        // Keeps the webview's own handler from also acting on data it did not ask for.
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        d.paths.clear();
        if (gchar** uris = gtk_selection_data_get_uris(selection)) {
            for (gchar** u = uris; *u; ++u) {
                // A URI that names no local file, such as one with an http scheme, gives null and
                // is skipped.
                if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
                    d.paths.emplace_back(path);
                    g_free(path);
                }
            }
            g_strfreev(uris);
        }
        // Set even when no path came out, so that a waiting drop still finishes, with an empty
        // list.
        d.data_arrived = true;
        if (d.drop_waiting) {
            // Success without delete: the files are only read, so the source must keep them.
            gtk_drag_finish(context, TRUE, FALSE, time);
            finish_drop(window);
        }
    });
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
    guarded("drop", [&] {
        auto& window = *static_cast<GtkHostWindow*>(data);
        DropTracking& d = window.drop();
        // A drag we never claimed is left to the webview.
        if (!d.active) return;
        g_signal_stop_emission_by_name(widget, "drag-leave");
        // GTK sends a leave just before every drop; wait a turn of the loop
        // to see whether a drop follows before telling the page.
        cancel_drag_drop(d);
        d.pending_leave = g_idle_add(
            [](gpointer p) -> gboolean {
                guarded("drop", [&] {
                    auto& w = *static_cast<GtkHostWindow*>(p);
                    // This source ends by returning G_SOURCE_REMOVE; with the id cleared first,
                    // reset does not try to remove it as well.
                    w.drop().pending_leave = 0;
                    if (w.closed()) return;
                    notify(w, "leave", false);
                    reset(w.drop());
                });
                return G_SOURCE_REMOVE;
            },
            &window);
    });
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    return guarded(
        "drop",
        [&]() -> gboolean {
            auto& window = *static_cast<GtkHostWindow*>(data);
            DropTracking& d = window.drop();
            if (!d.active && !carries_files(context)) return FALSE;
            // Cancels the leave GTK sent just before this drop. Its idle has not run, so paths and
            // data_arrived from the motion phase still hold.
            cancel_drag_drop(d);
            d.active = true;
            d.x = x;
            d.y = y;
            // Answering TRUE, and finishing the drag ourselves, is what keeps the
            // webview from navigating to the dropped file.
            if (d.data_arrived) {
                gtk_drag_finish(context, TRUE, FALSE, time);
                finish_drop(window);
            } else {
                // From here on_data finishes the drag. The flag is set before any request, so data
                // delivered during the call finds it.
                d.drop_waiting = true;
                // A request made during motion is still under way and will serve this drop; only a
                // drop without one asks here.
                if (!d.data_requested) {
                    d.data_requested = true;
                    gtk_drag_get_data(widget, context, uri_list(), time);
                }
            }
            return TRUE;
        },
        TRUE);
}

}  // namespace

void cancel_drag_drop(DropTracking& d) {
    // The id is cleared along with the source, so repeated calls do nothing and GLib is never
    // asked to remove a source that is gone.
    if (d.pending_leave) {
        g_source_remove(d.pending_leave);
        d.pending_leave = 0;
    }
}

// Handlers connected here run before the webview's class handlers, which is what lets them stop an
// emission. They hold a plain pointer to the window, so it must outlive the signals and any
// pending leave.
void attach_drag_drop(GtkHostWindow& window) {
    GtkWidget* view = GTK_WIDGET(window.view());
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), &window);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), &window);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), &window);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), &window);
}

}  // namespace tl::host::gtk
