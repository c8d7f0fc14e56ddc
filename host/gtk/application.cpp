// run_application on GTK: GtkApplication for the single instance and the loop,
// one WebKit context (shared local storage, the app scheme) for every window.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/gtk/a11y_warmup.h"
#include "host/gtk/assets.h"
#include "host/gtk/byte_channel.h"
#include "host/gtk/child_confinement.h"
#include "host/gtk/gtk_host.h"
#include "host/gtk/guard.h"
#include "host/gtk/sandbox.h"
#include "host/gtk/toolkit_gl.h"
#include "host/gtk/trace.h"
#include "host/gtk/window.h"
#include "host/window_state.h"

namespace tl::host {
namespace {

using gtk::guarded;
using gtk::log_line;

constexpr const char* kStateFile = ".window-state.json";
constexpr const char* kThemeFile = ".page-theme";

struct Run {
    AppSpec spec;
    GtkApplication* app = nullptr;
    WebKitWebContext* context = nullptr;
    std::unique_ptr<WindowStateStore> states;
    std::unique_ptr<ThemeMemory> theme;
    std::unique_ptr<gtk::GtkHost> host;
    bool started = false;
    bool main_given_to_automation = false;
};

std::string in_folder(const char* base, const std::string& program) {
    return (std::filesystem::path(base) / program).string();
}

// local storage persists across runs only with explicit data folders.
WebKitWebContext* make_context(const std::string& program) {
    const gtk::QuietGlNotice quiet;
    const std::string data = in_folder(g_get_user_data_dir(), program);
    const std::string& cache = gtk::program_cache_folder();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // One local page with no history to go back to; but a memory cache for
    // resources is what lets many image elements with one address share one
    // loaded image: under the document-viewer model forty links to one 30 MB
    // image loaded forty copies (1.8 GB across the web and network processes).
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    const std::string extensions = gtk::web_extensions_directory();
    if (!extensions.empty()) webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
    gtk::trace("web context made");
    gtk::enable_web_sandbox(context, extensions);
    return context;
}

GtkWidget* automation_view(WebKitAutomationSession*, gpointer data) {
    return guarded(
        "automation",
        [&]() -> GtkWidget* {
            auto& run = *static_cast<Run*>(data);
            // The session's first browsing context is the main window itself, so
            // a test drives the real page; further ones get windows of their own.
            if (!run.main_given_to_automation) {
                if (auto main = run.host->gtk_window(run.spec.main_label)) {
                    run.main_given_to_automation = true;
                    return GTK_WIDGET(main->view());
                }
            }
            if (!run.spec.automation_window) return nullptr;
            auto created = run.host->create_window(run.spec.automation_window());
            if (!created) {
                log_line("automation", created.error());
                return nullptr;
            }
            auto window = run.host->gtk_window(created.value()->label());
            return window ? GTK_WIDGET(window->view()) : nullptr;
        },
        static_cast<GtkWidget*>(nullptr));
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    guarded("automation", [&] {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, static_cast<Run*>(data)->spec.program_name.c_str());
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), data);
    });
}

void on_startup(GApplication*, gpointer data) {
    guarded("app", [&] {
        auto& run = *static_cast<Run*>(data);
        gtk::register_embedded_assets();
        run.context = make_context(run.spec.program_name);
        run.host = std::make_unique<gtk::GtkHost>(
            run.app, run.context, gtk::Commands{run.spec.on_command, run.spec.command_runs_anywhere},
            run.spec.automation, *run.states, *run.theme);
        gtk::register_app_scheme(run.context, run.host->bytes());
        gtk::trace("web context ready");
        if (run.spec.automation) {
            webkit_web_context_set_automation_allowed(run.context, TRUE);
            g_signal_connect(run.context, "automation-started", G_CALLBACK(on_automation_started), &run);
        }
    });
}

void on_shutdown(GApplication*, gpointer data) {
    guarded("app", [&] {
        auto& run = *static_cast<Run*>(data);
        if (run.host) run.host->store_open_windows();
    });
}

// Runs on the primary instance's loop: for its own launch, and for every later
// launch, which waits for the answer and then ends with it.
int on_command_line(GApplication*, GApplicationCommandLine* line, gpointer data) {
    guarded("app", [&] {
        auto& run = *static_cast<Run*>(data);
        if (!run.host) throw std::runtime_error("the host did not start");
        if (!g_application_command_line_get_is_remote(line)) {
            if (run.started) return;
            run.started = true;
            if (run.spec.on_start) run.spec.on_start(*run.host);
            return;
        }
        int argc = 0;
        gchar** argv = g_application_command_line_get_arguments(line, &argc);
        std::vector<std::string> args(argv, argv + argc);
        g_strfreev(argv);
        const gchar* cwd = g_application_command_line_get_cwd(line);
        if (run.spec.on_handover) run.spec.on_handover(*run.host, args, cwd ? cwd : "");
    });
    return 0;
}

}  // namespace

int run_application(int argc, char** argv, AppSpec spec) {
    gtk::trace("host start");
    gtk::leave_toolkit_gl_off();
    gtk::confine_children(spec.program_name);
    // Snapping, pinning and cascading need X11: on Wayland a program can
    // neither move its windows nor keep them above. So X11 first wherever an X
    // display answers (XWayland in a Wayland session); any other backend only
    // without one, and there placement says it cannot. GDK_BACKEND still wins.
    gdk_set_allowed_backends("x11,*");
    gtk::start_sandbox_probe();
    gtk::warm_accessibility_bus();
    if (!gtk_init_check(nullptr, nullptr)) {
        log_line("app", "building the application failed: cannot open the display");
        return 101;
    }
    gtk::trace("gtk ready");
    if (spec.program_name.empty() || spec.main_label.empty()) {
        log_line("app", "building the application failed: the start-up spec names no program or main window");
        return 101;
    }
    Run run;
    run.spec = std::move(spec);
    const std::filesystem::path config =
        std::filesystem::path(g_get_user_config_dir()) / run.spec.program_name;
    run.states = std::make_unique<WindowStateStore>(config / kStateFile);
    run.states->load();
    run.theme = std::make_unique<ThemeMemory>(config / kThemeFile);
    run.theme->load();

    auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    if (run.spec.automation) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    run.app = gtk_application_new(run.spec.app_id.c_str(), flags);
    g_signal_connect(run.app, "startup", G_CALLBACK(on_startup), &run);
    g_signal_connect(run.app, "shutdown", G_CALLBACK(on_shutdown), &run);
    g_signal_connect(run.app, "command-line", G_CALLBACK(on_command_line), &run);

    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(run.app), nullptr, &error)) {
        log_line("app",
                 std::string("building the application failed: ") + (error ? error->message : "unknown"));
        g_clear_error(&error);
        g_object_unref(run.app);
        return 101;
    }
    gtk::trace("registered");
    const bool remote = g_application_get_is_remote(G_APPLICATION(run.app));
    if (!remote && !run.spec.automation && !g_application_get_dbus_connection(G_APPLICATION(run.app)))
        log_line("single-instance",
                 "no session bus: running as an own instance, later launches start their own");
    if (!remote && !run.host) {
        log_line("app", "building the application failed: the host did not start");
        g_object_unref(run.app);
        return 101;
    }

    const int status = g_application_run(G_APPLICATION(run.app), argc, argv);
    run.host.reset();
    if (run.context) g_object_unref(run.context);
    g_object_unref(run.app);
    return status;
}

}  // namespace tl::host
