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

std::optional<host::Point> Routing::cascade_position(std::uint64_t n) {
    auto main = host_.window(kMainLabel);
    if (!main) return std::nullopt;
    auto corner = main->outer_position();
    if (!corner) return std::nullopt;
    const std::int32_t k = cascade_offset(n);
    return host::Point{corner->x + k, corner->y + k};
}

host::WindowPtr Routing::take_spare() {
    if (spare_.empty()) return nullptr;
    auto window = host_.window(spare_);
    spare_.clear();
    return window;
}

void Routing::open_document_window(const std::string& path) {
    host::WindowPtr window = take_spare();
    const bool was_ready = window != nullptr;
    std::string label;
    if (window) {
        // Its number was taken when it was made.
        label = window->label();
        records_.pending.store(label, path);
        const std::uint64_t n = std::stoull(label.substr(label.find('-') + 1));
        (void)window->put_to_use(cascade_position(n));
    } else {
        const std::uint64_t n = records_.next_document.fetch_add(1);
        label = "doc-" + std::to_string(n);
        records_.pending.store(label, path);

        host::WindowConfig config = document_window_config(label);
        config.position = cascade_position(n);
        auto created = host_.create_window(config);
        if (!created) {
            log_ << "[new_window] " << label << ": " << created.error() << '\n';
            log_ << "[new_window] " << created.error() << '\n';
            log_.flush();
            return;
        }
        window = created.value();
    }
    if (on_window_created_) on_window_created_(window);
    // The fallback for a page that never reveals its window.
    host_.post_delayed(kDelayedShow, [this, label] {
        if (auto w = host_.window(label); w && !w->shown()) (void)w->show();
    });
    prepare_spare_soon(was_ready ? kSpareAfterUse : kSpareAfter);
}

void Routing::document_opened() {
    // Kept ready from the first document on, the first later launch too finds
    // its window's page loaded (0.35 s to its first screen instead of 0.65 s
    // on two cores). It costs the memory of one more web process and page,
    // 50-70 MB of PSS, for as long as the program runs.
    prepare_spare_soon(kSpareAfter);
}

void Routing::prepare_spare_soon(std::chrono::milliseconds delay) {
    if (!spare_.empty() && host_.window(spare_)) return;
    const auto due = std::chrono::steady_clock::now() + delay;
    if (spare_due_ && *spare_due_ <= due) return;
    spare_due_ = due;
    // A later post for the same spare finds spare_due_ moved to its own time.
    host_.post_delayed(delay, [this, due] {
        if (spare_due_ != due) return;
        spare_due_.reset();
        prepare_spare();
    });
}

void Routing::prepare_spare() {
    if (!spare_.empty() && host_.window(spare_)) return;
    const std::uint64_t n = records_.next_document.fetch_add(1);
    const std::string label = "doc-" + std::to_string(n);
    host::WindowConfig config = document_window_config(label);
    config.standby = true;
    auto created = host_.create_window(config);
    if (!created) {
        log_ << "[new_window] " << label << ": " << created.error() << '\n';
        log_.flush();
        return;
    }
    spare_ = label;
}

}  // namespace tl::app
