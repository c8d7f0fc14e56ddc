#include "app/routing.h"

#include "app/args.h"
#include "app/window_configs.h"
#include "services/commands/path_text.h"

namespace tl::app {

Routing::Routing(host::Host& host, Records& records, std::function<void(host::WindowPtr)> on_window_created,
                 std::ostream& log)
    : host_(host), records_(records), on_window_created_(std::move(on_window_created)), log_(log) {}

void Routing::hand_over(const std::vector<std::string>& args, const std::string& cwd) {
    auto path = first_file_argument(args, cwd);
    // A document asked for that cannot be opened still goes to a window, whose
    // page says why; it does not count as a document shown.
    const bool openable = path.has_value();
    if (!path) path = first_named_argument(args, cwd);
    if (!path) {
        bring_main_forward();
        return;
    }
    (void)report_unopenable(log_, *path);
    if (openable ? records_.opened.exchange(true) : records_.opened.load()) {
        // Created in a later turn of the loop, so the later launch is answered
        // (and ends) without waiting for a window.
        host_.post([this, p = *path] { open_document_window(p); });
        return;
    }
    // A main page that has not booted finds the path waiting; a running one
    // gets the event. The page ignores the event for the document it shows.
    records_.pending.store(kMainLabel, *path);
    if (auto main = host_.window(kMainLabel)) {
        (void)main->emit("open-file", commands::path_to_json(*path));
    }
    bring_main_forward();
}

void Routing::bring_main_forward() {
    auto main = host_.window(kMainLabel);
    if (!main) return;
    (void)main->unminimize();
    (void)main->show();
    (void)main->set_focus();
}

void Routing::open_document_window(const std::string& path) {
    const std::uint64_t n = records_.next_document.fetch_add(1);
    const std::string label = "doc-" + std::to_string(n);
    records_.pending.store(label, path);

    host::WindowConfig config = document_window_config(label);
    if (auto main = host_.window(kMainLabel)) {
        if (auto corner = main->outer_position()) {
            const std::int32_t k = cascade_offset(n);
            config.position = host::Point{corner->x + k, corner->y + k};
        }
    }

    auto created = host_.create_window(config);
    if (!created) {
        log_ << "[new_window] " << label << ": " << created.error() << '\n';
        log_ << "[new_window] " << created.error() << '\n';
        log_.flush();
        return;
    }
    if (on_window_created_) on_window_created_(created.value());
    // The fallback for a page that never reveals its window.
    host_.post_delayed(kDelayedShow, [this, label] {
        if (auto window = host_.window(label); window && !window->shown()) (void)window->show();
    });
}

}  // namespace tl::app
