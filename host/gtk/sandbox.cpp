#include "host/gtk/sandbox.h"

#include <gio/gio.h>
#include <unistd.h>

#include "host/gtk/guard.h"
#include "host/gtk/trace.h"

namespace tl::host::gtk {
namespace {

// The engine runs these two from fixed places, not from PATH.
constexpr const char* kBwrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// The probe under way: bwrap making the namespaces the engine asks for. It
// takes a tenth of a second, so it runs while the toolkit starts.
GSubprocess* probe = nullptr;
std::string probe_failed;  // why it could not even start

const char* bwrap_path() {
    // TALLOWEN_BWRAP names another bwrap to probe, so tests can play a
    // machine without user namespaces.
    const char* other = g_getenv("TALLOWEN_BWRAP");
    return other && *other ? other : kBwrap;
}

// Why the sandbox cannot start here, or empty when it can.
std::string sandbox_unavailable() {
    if (!probe && probe_failed.empty()) start_sandbox_probe();
    if (!probe) return probe_failed;
    gchar* err = nullptr;
    GError* error = nullptr;
    std::string why;
    if (!g_subprocess_communicate_utf8(probe, nullptr, nullptr, nullptr, &err, &error)) {
        why = std::string(bwrap_path()) + ": " + (error ? error->message : "cannot run");
    } else if (!g_subprocess_get_successful(probe)) {
        why = err && *err ? g_strstrip(err) : "bwrap cannot make the sandbox's namespaces";
    }
    g_clear_error(&error);
    g_free(err);
    g_clear_object(&probe);
    return why;
}

}  // namespace

void start_sandbox_probe() {
    if (probe || !probe_failed.empty()) return;
    const char* bwrap = bwrap_path();
    if (access(bwrap, X_OK) != 0) {
        probe_failed = std::string(bwrap) + " is not installed";
        return;
    }
    if (access(kDbusProxy, X_OK) != 0) {
        probe_failed = std::string(kDbusProxy) + " is not installed";
        return;
    }
    const char* argv[] = {bwrap,
                          "--ro-bind",
                          "/",
                          "/",
                          "--unshare-pid",
                          "--unshare-ipc",
                          "--unshare-uts",
                          "--unshare-net",
                          "--die-with-parent",
                          "--",
                          "/bin/true",
                          nullptr};
    GError* error = nullptr;
    probe = g_subprocess_newv(
        argv,
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &error);
    if (!probe) probe_failed = std::string(bwrap) + ": " + (error ? error->message : "cannot run");
    g_clear_error(&error);
}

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
