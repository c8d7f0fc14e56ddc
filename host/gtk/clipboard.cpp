#include "host/gtk/clipboard.h"

#include <limits>

#include "host/gtk/compat.h"
#include "host/gtk/guard.h"

namespace tl::host::gtk {
namespace {

// Each ask is answered from the one held text; the toolkit copies what it
// sends (in pieces, for a large text) and frees that copy after.
void give(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
    guarded("clipboard", [&] {
        const auto& text = *static_cast<const std::string*>(data);
        gtk_selection_data_set_text(selection, text.data(), static_cast<gint>(text.size()));
    });
}

void release(GtkClipboard*, gpointer data) {
    delete static_cast<std::string*>(data);
}

}  // namespace

bool own_clipboard_text(std::string text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<gint>::max())) return false;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    auto* held = new std::string(std::move(text));
    const bool owned = gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), targets,
                                                   static_cast<guint>(count), give, release, held);
    gtk_target_table_free(targets, count);
    if (!owned) delete held;
    return owned;
}

}  // namespace tl::host::gtk
