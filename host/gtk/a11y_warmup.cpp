#include "host/gtk/a11y_warmup.h"

#include <gio/gio.h>

namespace tl::host::gtk {
namespace {

void drop_answer(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (answer) g_variant_unref(answer);
}

}  // namespace

void warm_accessibility_bus() {
    // Without an address GLib would try to launch a bus of its own here.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return;
    // The shared connection: the application registers its name on it later.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    g_dbus_connection_call(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, drop_answer, nullptr);
    g_object_unref(bus);
}

}  // namespace tl::host::gtk
