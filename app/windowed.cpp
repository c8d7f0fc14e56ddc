// The windowed start: shared records, the command table, the desktop host
// and its loop. The host builds its own facilities (single instance,
// window-state store, dialogs) from the start-up spec; the program supplies
// its names, what happens on start, on a hand-over and on a page's command
// call, and hands the host's link launcher to the services.
#include "app/windowed.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/args.h"
#include "app/identity.h"
#include "app/records.h"
#include "app/routing.h"
#include "app/routing_commands.h"
#include "app/window_configs.h"
#include "host/application.h"
#include "placement/placement_commands.h"
#include "placement/watcher.h"
#include "placement/win_fx.h"
#include "services/service_commands.h"

namespace tl::app {
namespace {

// The setup step, on the loop right after the main window exists.
void setup(host::Host& host, placement::WinFxMap& placement) {
    auto main = host.window(kMainLabel);
    if (main) placement::install_watcher(placement, host, main);
    // The fallback for a page that never reveals its window. A page that did
    // is left alone: the reader may have minimized it or gone back to another
    // window since.
    host.post_delayed(kDelayedShow, [&host] {
        if (auto w = host.window(kMainLabel); w && !w->shown()) {
            (void)w->show();
            (void)w->set_focus();
        }
    });
}

}  // namespace

int run_windowed(int argc, char** argv) {
    const std::vector<std::string> args = arguments_of(argc, argv);

    Records records;
    const std::optional<std::string> cli_file = first_file_argument(args);
    records.opened = cli_file.has_value();
    // The window says it too, but the window may never be seen.
    if (const auto named = cli_file ? cli_file : first_named_argument(args))
        (void)report_unopenable(std::cerr, *named);
    // Outlives the command table, whose render_md answers from it.
    services::RenderAhead ahead;
    placement::WinFxMap placement;
    commands::CommandTable table;
    std::optional<Routing> routing;

    host::AppSpec spec;
    spec.app_id = std::string(kAppId);
    spec.program_name = std::string(kExecutableName);
    spec.main_label = kMainLabel;
    spec.automation = std::find(args.begin(), args.end(), kAutomationFlag) != args.end();
    spec.on_command = [&table](std::string_view name, std::string_view args_json,
                               const commands::CallContext& ctx) {
        return table.dispatch(name, args_json, ctx);
    };
    spec.command_runs_anywhere = [&table](std::string_view name) { return table.runs_anywhere(name); };
    spec.on_start = [&](host::Host& host) {
        // Only the first instance gets here: a later launch hands its file over
        // instead of rendering it for nothing.
        if (cli_file) ahead.start(*cli_file);
        // The table is complete before the first page loads.
        services::register_service_commands(table, host::launch_with_desktop_default, &ahead);
        register_routing_commands(table, records, args, [&routing] {
            if (routing) routing->document_opened();
        });
        placement::register_placement_commands(table, placement, host);
        routing.emplace(
            host, records, [&](host::WindowPtr w) { placement::install_watcher(placement, host, w); },
            std::cerr);

        auto main = host.create_window(main_window_config());
        if (!main) std::cerr << "[start] the main window could not be created: " << main.error() << '\n';
        setup(host, placement);
    };
    spec.on_handover = [&](host::Host&, const std::vector<std::string>& later_args, const std::string& cwd) {
        if (routing) routing->hand_over(later_args, cwd);
    };
    spec.automation_window = [&records] {
        return document_window_config("doc-" + std::to_string(records.next_document.fetch_add(1)));
    };

    return host::run_application(argc, argv, std::move(spec));
}

}  // namespace tl::app
