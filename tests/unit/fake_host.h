// An in-memory host for unit tests: windows with settable geometry that a
// window manager would otherwise decide, a virtual clock for delayed work, and
// a record of every event and call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace tl::test {

struct EmittedEvent {
    std::string window;
    std::string event;
    std::string payload_json;
};

class FakeHost;

// A window whose state is plain public fields: tests set them to play the window manager and read
// them to see what the code did. It holds a reference to its host, which must still exist when
// emit is called, even if a test keeps the window after closing it.
class FakeWindow : public host::Window {
public:
    FakeWindow(FakeHost& host, host::WindowConfig config) : host_(host), config_(std::move(config)) {}

    // Geometry as a window manager would report it.
    host::Point position{100, 100};
    host::Size inner{1100, 820};
    // Added to inner to answer outer_size, so the default 1100 x 820 is reported as 1116 x 859.
    host::Size frame{16, 39};  // outer minus inner
    double scale = 1.0;
    std::optional<host::Monitor> monitor = host::Monitor{{0, 0, 1920, 1040}, 1.0};

    // Failure injection: the name of an operation ("outer_position",
    // "set_inner_size", ...) mapped to the error text it answers.
    std::map<std::string, std::string> failures;

    // What happened to the window.
    bool visible = false;
    bool in_use = false;  // put_to_use() was called
    bool focused = false;
    bool above = false;
    host::SizeState state = host::SizeState::Normal;
    bool closed = false;
    std::string title;
    // Holds only operations that go through change() or emit(); queries such as outer_position and
    // shown leave no trace. Failed attempts are listed too.
    std::vector<std::string> calls;  // operation names in call order

    const host::WindowConfig& config() const { return config_; }

    std::string label() const override { return config_.label; }

    Result<host::Point> outer_position() const override {
        return query<host::Point>("outer_position", position);
    }
    Result<host::Size> inner_size() const override { return query<host::Size>("inner_size", inner); }
    Result<host::Size> outer_size() const override {
        return query<host::Size>("outer_size", {inner.width + frame.width, inner.height + frame.height});
    }
    Result<double> scale_factor() const override { return query<double>("scale_factor", scale); }
    Result<std::optional<host::Monitor>> current_monitor() const override {
        return query<std::optional<host::Monitor>>("current_monitor", monitor);
    }

    Status set_outer_position(host::Point p) override {
        return change(
            "set_outer_position", [&] { position = p; }, true);
    }
    Status set_inner_size(host::Size s) override {
        return change(
            "set_inner_size", [&] { inner = s; }, true);
    }
    Status set_always_on_top(bool on) override {
        return change("set_always_on_top", [&] { above = on; });
    }
    Status show() override {
        return change("show", [&] { visible = true; });
    }
    // Answers from the field directly, so it cannot be made to fail and works on a closed window
    // as well.
    bool shown() const override { return visible; }
    Status set_focus() override {
        return change("set_focus", [&] { focused = true; });
    }
    // Changes no field; the entry in calls is the only sign of it.
    Status unminimize() override {
        return change("unminimize", [] {});
    }
    Result<host::SizeState> size_state() const override {
        return query<host::SizeState>("size_state", state);
    }
    Status set_size_state(host::SizeState s) override {
        return change("set_size_state", [&] { state = s; });
    }
    Status set_title(const std::string& t) override {
        return change("set_title", [&] { title = t; });
    }
    // Without a point the position stays as it was. Unlike set_outer_position, moving the window
    // here does not notify the geometry listener.
    Status put_to_use(std::optional<host::Point> at) override {
        return change("put_to_use", [&] {
            in_use = true;
            if (at) position = *at;
        });
    }
    Status emit(const std::string& event, const std::string& payload_json) override;

    // Keeps one listener; registering another replaces it.
    void on_moved_or_resized(std::function<void()> listener) override { listener_ = std::move(listener); }
    bool has_geometry_listener() const { return static_cast<bool>(listener_); }

    // Simulates the user dragging the window: moves it and notifies.
    void user_moves_to(host::Point p) {
        position = p;
        notify_geometry();
    }
    void notify_geometry() {
        if (listener_) listener_();
    }

private:
    template <class T>
    Result<T> query(const std::string& op, T value) const {
        // Closing takes precedence over an injected failure, here and in change().
        if (closed) return Result<T>::fail("window closed");
        if (auto it = failures.find(op); it != failures.end()) return Result<T>::fail(it->second);
        return Result<T>::ok(std::move(value));
    }
    template <class F>
    Status change(const std::string& op, F apply, bool geometry = false) {
        // Recorded before the checks below, so a test can tell a call that failed from one that
        // was not made.
        calls.push_back(op);
        if (closed) return Status::fail("window closed");
        if (auto it = failures.find(op); it != failures.end()) return Status::fail(it->second);
        // Reached only on success, so a failed operation leaves the fields untouched and sends no
        // notification.
        apply();
        // A real window manager reports the program's own moves too.
        if (geometry) notify_geometry();
        return Status::ok();
    }

    FakeHost& host_;
    host::WindowConfig config_;
    std::function<void()> listener_;
};

// Keeps windows in a map and runs posted work only when a test moves the virtual clock, all on the
// calling thread. Nothing posted runs by itself: a test has to call advance() or run_pending().
class FakeHost : public host::Host {
public:
    // Windows by label; a closed window is removed from the map.
    std::map<std::string, std::shared_ptr<FakeWindow>> windows;
    std::vector<EmittedEvent> events;
    std::vector<host::WindowConfig> created;    // every create_window request, in order
    std::optional<std::string> create_failure;  // when set, create_window fails with it

    // Puts a window in place without going through create_window, so it does not show up in
    // created. An existing window with the same label is replaced.
    std::shared_ptr<FakeWindow> add_window(const std::string& label) {
        host::WindowConfig c;
        c.label = label;
        auto w = std::make_shared<FakeWindow>(*this, c);
        windows[label] = w;
        return w;
    }

    void close(const std::string& label) {
        if (auto it = windows.find(label); it != windows.end()) {
            // The flag is set before the window leaves the map, so code still holding a pointer to
            // it gets errors instead of success.
            it->second->closed = true;
            windows.erase(it);
        }
    }

    std::shared_ptr<FakeWindow> fake(const std::string& label) {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second;
    }

    host::WindowPtr window(const std::string& label) override { return fake(label); }

    Result<host::WindowPtr> create_window(const host::WindowConfig& config) override {
        // Recorded before the failure check, so created also counts requests that failed.
        created.push_back(config);
        if (create_failure) return Result<host::WindowPtr>::fail(*create_failure);
        auto w = std::make_shared<FakeWindow>(*this, config);
        // Without a requested position the window keeps the default (100, 100). Other settings,
        // such as visible, stay in the configuration and do not change the window's fields.
        if (config.position) w->position = *config.position;
        windows[config.label] = w;
        return Result<host::WindowPtr>::ok(w);
    }

    // Even work without delay waits for the next advance, so the caller finishes first, as it
    // would with a real event loop.
    void post(std::function<void()> work) override {
        post_delayed(std::chrono::milliseconds(0), std::move(work));
    }

    void post_delayed(std::chrono::milliseconds delay, std::function<void()> work) override {
        queue_.push_back({now_ + delay.count(), seq_++, std::move(work)});
    }

    // Virtual time: runs every task due within the next ms milliseconds, in
    // due order, including tasks those tasks post.
    void advance(std::int64_t ms) {
        const std::int64_t until = now_ + ms;
        for (;;) {
            // Picks the earliest due task; among equal times the lower sequence number wins, so
            // tasks run in the order they were posted.
            auto next = std::min_element(queue_.begin(), queue_.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == queue_.end() || next->due > until) break;
            // The task is moved out and erased before it runs, because its work may post more
            // tasks, and changing the deque would invalidate the iterator.
            Task task = std::move(*next);
            queue_.erase(next);
            // The clock stands at the task's due time while it runs, so a delay it posts counts
            // from there. In advance(2000), a task due at 500 that posts 1000 more gets that one
            // run at 1500, in the same call.
            now_ = std::max(now_, task.due);
            task.work();
        }
        // Covers the time left after the last task, so the clock moves by the full amount even
        // when nothing was due.
        now_ = until;
    }
    // Runs what is due now.
    void run_pending() { advance(0); }
    std::size_t pending_tasks() const { return queue_.size(); }
    std::int64_t now_ms() const { return now_; }

    std::vector<EmittedEvent> events_for(const std::string& label) const {
        std::vector<EmittedEvent> out;
        for (const auto& e : events)
            if (e.window == label) out.push_back(e);
        return out;
    }

private:
    struct Task {
        std::int64_t due;
        std::uint64_t seq;
        std::function<void()> work;
    };
    std::deque<Task> queue_;
    std::int64_t now_ = 0;
    std::uint64_t seq_ = 0;
};

// Defined after FakeHost because it needs the complete type to reach the event list. It repeats
// the checks of change(), and an event is stored only when both pass.
inline Status FakeWindow::emit(const std::string& event, const std::string& payload_json) {
    calls.push_back("emit");
    if (closed) return Status::fail("window closed");
    if (auto it = failures.find("emit"); it != failures.end()) return Status::fail(it->second);
    host_.events.push_back({config_.label, event, payload_json});
    return Status::ok();
}

}  // namespace tl::test
