#include "host/gtk/child_confinement.h"

#include <linux/capability.h>
#include <sys/prctl.h>

#include <cerrno>
#include <optional>

namespace tl::host::gtk {
namespace {

std::string own_cache;
// XDG_CACHE_HOME as the program found it; nullopt when it was unset.
std::optional<std::string> user_cache_variable;

// GLib's rule for the user's cache folder, read before GLib reads it itself
// (it keeps the first answer for the life of the process).
std::string user_cache_folder() {
    const char* set = g_getenv("XDG_CACHE_HOME");
    if (set && *set) return set;
    gchar* folder = g_build_filename(g_get_home_dir(), ".cache", nullptr);
    std::string out = folder;
    g_free(folder);
    return out;
}

void steer_cache(const std::string& program) {
    if (const char* set = g_getenv("XDG_CACHE_HOME")) user_cache_variable = set;
    gchar* folder = g_build_filename(user_cache_folder().c_str(), program.c_str(), nullptr);
    own_cache = folder;
    g_free(folder);
    // bwrap binds only folders that exist.
    g_mkdir_with_parents(own_cache.c_str(), 0700);
    // Everything that keeps a cache (GLib, the engine, fontconfig, the GL
    // drivers, GStreamer's registry) now keeps it in the program's folder.
    g_setenv("XDG_CACHE_HOME", own_cache.c_str(), TRUE);
}

void lower_bounding_set() {
    for (unsigned long cap = 0; cap <= 63; ++cap) {
        if (cap == CAP_SYS_ADMIN || cap == CAP_NET_ADMIN) continue;
        if (prctl(PR_CAPBSET_READ, cap, 0, 0, 0) < 0) break;  // past the kernel's last
        // An ordinary user has no CAP_SETPCAP and nothing to drop: its web
        // process runs in a user namespace of its own without capabilities.
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) < 0 && errno == EPERM) return;
    }
}

}  // namespace

void confine_children(const std::string& program) {
    steer_cache(program);
    lower_bounding_set();
}

const std::string& program_cache_folder() {
    return own_cache;
}

void give_back_user_environment(GAppLaunchContext* context) {
    if (user_cache_variable)
        g_app_launch_context_setenv(context, "XDG_CACHE_HOME", user_cache_variable->c_str());
    else
        g_app_launch_context_unsetenv(context, "XDG_CACHE_HOME");
}

}  // namespace tl::host::gtk
