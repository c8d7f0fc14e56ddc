/*
 * Shows the native file chooser without blocking and answers the page's call from its response
 * signal. open_markdown_dialog hands a heap-allocated Pending holding the reply to on_response,
 * which takes it back, sends one JSON answer and releases the dialog.
 */
#include "host/gtk/dialog.h"

#include <memory>
#include <string>

#include "host/gtk/guard.h"
#include "host/gtk/window.h"
#include "services/commands/path_text.h"

namespace tl::host::gtk {
namespace {

// GTK 3 filter patterns are case-sensitive: "*.[mM][dD]" matches any case.
std::string any_case_pattern(const std::string& ext) {
    std::string p = "*.";
    for (char c : ext) {
        const char lo = static_cast<char>(g_ascii_tolower(c));
        const char up = static_cast<char>(g_ascii_toupper(c));
        // A character without case is added as it is: "mp3" gives "*.[mM][pP]3".
        p += lo == up ? std::string(1, c) : std::string{'[', lo, up, ']'};
    }
    return p;
}

struct Pending {
    GtkFileChooserNative* dialog;
    Reply reply;
};

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
    // Takes back ownership, so the reply is freed on every way out; the handler may therefore run
    // only once per dialog.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    guarded("dialog", [&] {
        // Stays "null" for any response but accept, and for an accepted choice that has no local
        // path.
        std::string answer = "null";
        if (response == GTK_RESPONSE_ACCEPT) {
            if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
                answer = commands::path_to_json(file);
                g_free(file);
            }
        }
        pending->reply.json(answer);
    });
    // The reference from gtk_file_chooser_native_new is held until here, since showing the dialog
    // does not keep it alive.
    g_object_unref(native);
}

}  // namespace

void open_markdown_dialog(GtkHostWindow& parent, Reply reply) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        nullptr, parent.toplevel(), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "Markdown");
    for (const char* ext : {"md", "markdown", "mdown", "txt"})
        gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the floating reference
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

    auto* pending = new Pending{dialog, std::move(reply)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace tl::host::gtk
