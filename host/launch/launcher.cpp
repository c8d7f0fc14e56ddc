// The single-instance hand-over without the toolkit: the running instance's
// GtkApplication answers plain GApplication's remote command line, which is
// what a later launch of the toolkit's own application sends as well.
#include "host/launcher.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tl::host {
namespace {

struct TlLauncher {
    GApplication parent;
};
struct TlLauncherClass {
    GApplicationClass parent_class;
};

G_DEFINE_TYPE(TlLauncher, tl_launcher, G_TYPE_APPLICATION)

// What the toolkit's application adds for a later launch: the running
// instance's new window then takes the focus the desktop promised this launch
// and ends its launch feedback.
void add_startup_id(GApplication*, GVariantBuilder* builder) {
    const char* id = g_getenv("DESKTOP_STARTUP_ID");
    if (id && g_utf8_validate(id, -1, nullptr))
        g_variant_builder_add(builder, "{sv}", "desktop-startup-id", g_variant_new_string(id));
}

void tl_launcher_init(TlLauncher*) {}

void tl_launcher_class_init(TlLauncherClass* klass) {
    G_APPLICATION_CLASS(klass)->add_platform_data = add_startup_id;
}

bool name_has_owner(GDBusConnection* bus, const std::string& name) {
    GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "NameHasOwner",
                                                   g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                                   G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!answer) return false;
    gboolean owned = FALSE;
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
    return owned;
}

}  // namespace

std::optional<int> hand_over_to_running(const std::string& app_id, int argc, char** argv) {
    // The bus the program's own registration would find; without one it runs
    // as its own instance and says so.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return std::nullopt;
    const bool running = name_has_owner(bus, app_id);
    g_object_unref(bus);
    if (!running) return std::nullopt;
    // A launcher never becomes the primary instance itself: the program does,
    // with its own check, so two first launches at once still end as one.
    auto* app = static_cast<GApplication*>(
        g_object_new(tl_launcher_get_type(), "application-id", app_id.c_str(), "flags",
                     G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_IS_LAUNCHER, nullptr));
    const int status = g_application_run(app, argc, argv);
    g_object_unref(app);
    // The running instance answers 0; anything else is the hand-over failing,
    // most likely because it ended meanwhile.
    if (status != 0) return std::nullopt;
    return 0;
}

std::string become_program(const std::string& program, char** argv) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "cannot find this executable: " + ec.message();
    const auto bin = exe.parent_path();
    std::string tried;
    for (const auto& dir : {bin, (bin / TL_PROGRAM_FROM_BIN).lexically_normal()}) {
        const std::string path = (dir / program).string();
        if (access(path.c_str(), X_OK) != 0) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        execv(path.c_str(), argv);
        return "cannot start " + path + ": " + std::strerror(errno);
    }
    return "the program is not installed beside this launcher (" + tried + ")";
}

}  // namespace tl::host
