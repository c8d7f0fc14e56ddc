// The desktop's default application for an address, through GIO.
#include "host/application.h"

#include <gio/gio.h>

#include "host/gtk/child_confinement.h"
#include "host/gtk/toolkit_gl.h"
#include "services/commands/system_error.h"

namespace tl::host {

// Answers nothing on success and the error text on failure. The environment changes live in the
// launch context, so they reach the launched program and not this process.
std::optional<std::string> launch_with_desktop_default(const std::string& uri) {
    GError* error = nullptr;
    GAppLaunchContext* context = g_app_launch_context_new();
    gtk::give_back_user_environment(context);
    gtk::give_back_toolkit_gl(context);
    const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &error);
    g_object_unref(context);
    if (launched) return std::nullopt;
    std::string text = commands::os_error_text(error != nullptr ? error->message : "launch failed",
                                               error != nullptr ? error->code : 0);
    // The string holds its own copy by now; a null error is accepted here.
    g_clear_error(&error);
    return text;
}

}  // namespace tl::host
