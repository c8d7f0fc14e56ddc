// host::Host on GTK: the open windows by label, window creation and posting
// work to the GTK main loop.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/application.h"
#include "host/gtk/command_worker.h"
#include "host/gtk/compat.h"
#include "host/gtk/scheme.h"
#include "host/host.h"
#include "host/theme_memory.h"
#include "host/window_state.h"

namespace tl::host::gtk {

class GtkHostWindow;

// The page's commands: the handler, and which of them may run off the loop.
struct Commands {
    CommandHandler run;
    std::function<bool(std::string_view name)> runs_anywhere;
};

class GtkHost final : public Host {
public:
    GtkHost(GtkApplication* app, WebKitWebContext* context, Commands commands, bool automation,
            WindowStateStore& states, ThemeMemory& theme);
    ~GtkHost() override;

    WindowPtr window(const std::string& label) override;
    Result<WindowPtr> create_window(const WindowConfig& config) override;
    void post(std::function<void()> work) override;
    void post_delayed(std::chrono::milliseconds delay, std::function<void()> work) override;

    std::shared_ptr<GtkHostWindow> gtk_window(const std::string& label);

    GtkApplication* app() const { return app_; }
    WebKitWebContext* context() const { return context_; }
    bool automation() const { return automation_; }
    const CommandHandler& commands() const { return commands_.run; }
    bool command_runs_anywhere(std::string_view name) const {
        return commands_.runs_anywhere && commands_.runs_anywhere(name);
    }
    CommandWorker& worker() { return worker_; }
    ByteStore& bytes() { return bytes_; }
    std::optional<WindowState> stored_state(const std::string& label) const { return states_.find(label); }

    // Whether a new window opens in the dark theme: the page's last choice,
    // else the desktop's preference.
    bool opens_dark() const;
    // The page showed this theme; the next window opens in it.
    void theme_shown(bool dark);

    // A window is going away: keep its geometry and drop it from the map.
    void window_closed(const std::string& label);
    // At exit: keep the geometry of every window still open.
    void store_open_windows();

private:
    void store(const GtkHostWindow& window);

    GtkApplication* app_;
    WebKitWebContext* context_;
    Commands commands_;
    bool automation_;
    WindowStateStore& states_;
    ThemeMemory& theme_;
    ByteStore bytes_;
    std::map<std::string, std::shared_ptr<GtkHostWindow>> windows_;
    // Last, so that it is stopped (its running command finished) first.
    CommandWorker worker_;
};

}  // namespace tl::host::gtk
