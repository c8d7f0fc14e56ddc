/*
 * Keeps the open windows by label, defers work to the GTK main loop, and passes window geometry
 * and the theme choice to their stores. A window enters the map in create_window and leaves it in
 * window_closed, which stores its state first; store_open_windows does the storing for those still
 * open at exit. Store failures are logged and do not stop the caller.
 */
#include "host/gtk/gtk_host.h"

#include "host/gtk/guard.h"
#include "host/gtk/window.h"

namespace tl::host::gtk {
namespace {

using Work = std::function<void()>;

gboolean run_work(gpointer data) {
    guarded("post", [&] { (*static_cast<Work*>(data))(); });
    return G_SOURCE_REMOVE;
}

// Runs as the source's destroy notification, so the work is freed whether it ran or its source was
// removed before that.
void free_work(gpointer data) {
    delete static_cast<Work*>(data);
}

}  // namespace

// The two stores are held by reference and must outlive the host.
GtkHost::GtkHost(GtkApplication* app, WebKitWebContext* context, Commands commands, bool automation,
                 WindowStateStore& states, ThemeMemory& theme)
    : app_(app),
      context_(context),
      commands_(std::move(commands)),
      automation_(automation),
      states_(states),
      theme_(theme) {}

GtkHost::~GtkHost() = default;

WindowPtr GtkHost::window(const std::string& label) {
    return gtk_window(label);
}

// Looks up with find, since operator[] would add an empty entry for an unknown label.
std::shared_ptr<GtkHostWindow> GtkHost::gtk_window(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
}

Result<WindowPtr> GtkHost::create_window(const WindowConfig& config) {
    if (config.label.empty()) return Result<WindowPtr>::fail("a window needs a label");
    if (windows_.contains(config.label))
        return Result<WindowPtr>::fail("a window labelled " + config.label + " already exists");
    // The window joins the map only once constructed: a lookup of its label during construction
    // gives null, and a constructor that throws leaves no entry.
    auto window = std::make_shared<GtkHostWindow>(*this, config);
    windows_[config.label] = window;
    return Result<WindowPtr>::ok(window);
}

void GtkHost::post(std::function<void()> work) {
    // Always deferred to a later turn of the loop, also from the loop thread,
    // so that posted work never runs inside its poster.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_work, new Work(std::move(work)), free_work);
}

void GtkHost::post_delayed(std::chrono::milliseconds delay, std::function<void()> work) {
    // A negative delay becomes 0; cast unclamped, -1 would be 4294967295 ms, about 49 days.
    const auto ms = static_cast<guint>(std::max<std::int64_t>(0, delay.count()));
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_work, new Work(std::move(work)), free_work);
}

bool GtkHost::opens_dark() const {
    if (auto kept = theme_.dark()) return *kept;
    // The page's "auto" theme follows the engine's prefers-color-scheme,
    // which follows these two settings.
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
                 nullptr);
    // Goes by the theme's name: "Adwaita-dark" counts as dark, "Adwaita" does not. Either setting
    // alone is enough.
    const bool dark_name = name && g_str_has_suffix(name, "-dark");
    g_free(name);
    return prefer_dark || dark_name;
}

void GtkHost::theme_shown(bool dark) {
    if (auto err = theme_.remember(dark); !err.empty()) log_line("theme", err);
}

void GtkHost::store(const GtkHostWindow& window) {
    auto state = window.state_to_store();
    // A window with nothing to store leaves its earlier entry as it was.
    if (!state) return;
    states_.put(window.label(), *state);
    if (auto err = states_.save(); !err.empty()) log_line("window-state", err);
}

void GtkHost::window_closed(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    // This copy keeps the window alive through detach and the erase, which may drop the last other
    // reference. The state is read before detach, while the window is still attached.
    std::shared_ptr<GtkHostWindow> window = it->second;
    store(*window);
    window->detach();
    windows_.erase(it);
}

void GtkHost::store_open_windows() {
    for (const auto& [label, window] : windows_) {
        // Collects every state first, so that the store is saved once and not per window.
        if (auto state = window->state_to_store()) states_.put(label, *state);
    }
    if (windows_.empty()) return;
    if (auto err = states_.save(); !err.empty()) log_line("window-state", err);
}

}  // namespace tl::host::gtk
