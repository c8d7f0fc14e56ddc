/*
 * Keeps GDK from setting up GL by way of its environment variable, remembers having set it, and
 * removes it again for launched programs; a scoped log handler drops the one warning that results.
 */
#include "host/gtk/toolkit_gl.h"

#include <cstring>

namespace tl::host::gtk {
namespace {

constexpr const char* kVariable = "GDK_GL";
constexpr const char* kNotice = "Disabled hardware acceleration because GTK failed to initialize GL";

// Stays false when GDK_GL was already set, so launched programs then inherit that value untouched.
bool set_by_program = false;

void drop_gl_notice(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (message && std::strncmp(message, kNotice, std::strlen(kNotice)) == 0) return;
    g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

void leave_toolkit_gl_off() {
    if (g_getenv(kVariable)) return;
    g_setenv(kVariable, "disable", TRUE);
    set_by_program = true;
}

void give_back_toolkit_gl(GAppLaunchContext* context) {
    if (set_by_program) g_app_launch_context_unsetenv(context, kVariable);
}

QuietGlNotice::QuietGlNotice()
    : handler_(g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, drop_gl_notice, nullptr)) {}

QuietGlNotice::~QuietGlNotice() {
    g_log_remove_handler(nullptr, handler_);
}

}  // namespace tl::host::gtk
