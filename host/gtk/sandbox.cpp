#include "host/gtk/sandbox.h"

#include <unistd.h>

#include "host/gtk/guard.h"
#include "host/gtk/trace.h"

namespace tl::host::gtk {
namespace {

// The engine runs these two from fixed places, not from PATH.
constexpr const char* kBwrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// Why the sandbox cannot start here, or empty when it can: the helpers are
// installed and bwrap can make the namespaces the engine asks for.
// TALLOWEN_BWRAP names another bwrap to probe, so tests can play a machine
// without user namespaces.
std::string sandbox_unavailable() {
    const char* override_bwrap = g_getenv("TALLOWEN_BWRAP");
    const char* bwrap = override_bwrap && *override_bwrap ? override_bwrap : kBwrap;
    if (access(bwrap, X_OK) != 0) return std::string(bwrap) + " is not installed";
    if (access(kDbusProxy, X_OK) != 0) return std::string(kDbusProxy) + " is not installed";
    const char* argv[] = {bwrap,           "--ro-bind",     "/",           "/",    "--unshare-pid", "--unshare-ipc",
                          "--unshare-uts", "--unshare-net", "--die-with-parent", "--", "/bin/true",  nullptr};
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                                      nullptr, nullptr, nullptr, &err, &status, &error);
    std::string why;
    if (!ran) {
        why = std::string(bwrap) + ": " + (error ? error->message : "cannot run");
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        why = err && *err ? g_strstrip(err) : "bwrap cannot make the sandbox's namespaces";
    }
    g_clear_error(&error);
    g_free(err);
    return why;
}

}  // namespace

void enable_web_sandbox(WebKitWebContext* context, const std::string& extensions) {
    if (const std::string why = sandbox_unavailable(); !why.empty()) {
        log_line("sandbox", "web content runs without its sandbox: " + why);
        return;
    }
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // The program's web process part is loaded inside the sandbox; an
    // installed copy under /usr is visible already, a build tree is not.
    if (!extensions.empty() && !g_str_has_prefix(extensions.c_str(), "/usr/"))
        webkit_web_context_add_path_to_sandbox(context, extensions.c_str(), TRUE);
    trace("sandbox on");
}

}  // namespace tl::host::gtk
