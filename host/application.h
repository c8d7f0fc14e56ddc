// Running the program as a desktop application: the single-instance check, the
// event loop and the page bridge, as the platform backend provides them.
//
// The program supplies what happens on its own start, on a later launch's
// hand-over and on a command call from a page; the backend owns everything
// else (windows, the page's origin, the allow-list of host operations, the
// window-state store).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "services/commands/command_table.h"

namespace tl::host {

using CommandHandler = std::function<commands::Answer(std::string_view name, std::string_view args_json,
                                                      const commands::CallContext& ctx)>;

struct AppSpec {
    std::string app_id;  // the single-instance name
    // Names the program's data and cache folders and the application an
    // automation session reports.
    std::string program_name;
    // The label of the window an automation session drives first.
    std::string main_label;
    // Lets WebKitWebDriver drive the program; such an instance never hands over.
    bool automation = false;

    // The primary instance's own start, on the event-loop thread: create the
    // main window and run the setup step.
    std::function<void(Host&)> on_start;
    // A later launch's argument list (program path first) and working
    // directory, on the event-loop thread of the primary instance.
    std::function<void(Host&, const std::vector<std::string>& argv, const std::string& cwd)> on_handover;
    // A command call from a page, on the event-loop thread, or on a worker
    // thread for a command this says may run anywhere.
    CommandHandler on_command;
    std::function<bool(std::string_view name)> command_runs_anywhere;
    // The configuration of a window that an automation session asks for
    // beyond the main window.
    std::function<WindowConfig()> automation_window;
};

// Hands an address to the desktop's default application for its scheme:
// nullopt once it is handed over, else the error text.
std::optional<std::string> launch_with_desktop_default(const std::string& uri);

// Runs the application until its last window has closed. Returns the process
// exit status: 0, or 101 when the application cannot be built.
int run_application(int argc, char** argv, AppSpec spec);

}  // namespace tl::host
