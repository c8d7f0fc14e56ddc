// The desktop host as the rest of the program sees it: windows by label, their
// geometry, events to one window's page, and the event loop.
//
// Everything outside host/ talks to the platform only through this header, so
// it can be unit-tested against the fake in tests/ and another backend can be
// added beside host/gtk/ without touching app/, services/ or placement/.
//
// Threading: every Window and Host call is made on the event-loop thread,
// except Host::post and Host::post_delayed, which any thread may call.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/result.h"

namespace tl::host {

// All geometry is in physical pixels unless a name says "logical".
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// Maximized and full screen are the window manager's states; a window in
// neither is placed by its own geometry.
enum class SizeState { Normal, Maximized, Fullscreen };

struct Monitor {
    Rect work_area;  // the monitor minus panels and docks
    double scale = 1.0;
};

class Window {
public:
    virtual ~Window() = default;

    virtual std::string label() const = 0;

    // Queries. The outer rectangle includes the frame and title bar; the inner
    // size is the client area.
    virtual Result<Point> outer_position() const = 0;
    virtual Result<Size> inner_size() const = 0;
    virtual Result<Size> outer_size() const = 0;
    virtual Result<double> scale_factor() const = 0;
    // Empty optional: the host knows of no monitor for the window.
    virtual Result<std::optional<Monitor>> current_monitor() const = 0;
    virtual Result<SizeState> size_state() const = 0;

    // Changes.
    virtual Status set_outer_position(Point p) = 0;
    virtual Status set_inner_size(Size s) = 0;
    virtual Status set_always_on_top(bool on) = 0;
    virtual Status show() = 0;
    // Whether show() has been asked for: by the window's page once its first
    // screen is drawn, or by a fallback.
    virtual bool shown() const = 0;
    virtual Status set_focus() = 0;
    virtual Status unminimize() = 0;
    virtual Status set_size_state(SizeState state) = 0;
    virtual Status set_title(const std::string& title) = 0;
    // A window made in standby (WindowConfig::standby) is put to use: placed
    // at position as WindowConfig::position would have placed it, shown in
    // the theme's background of now, and its page, held until this, asks for
    // its document. Does nothing to any other window.
    virtual Status put_to_use(std::optional<Point> position) = 0;

    // Delivers a named event with a JSON payload to this window's page only.
    virtual Status emit(const std::string& event, const std::string& payload_json) = 0;

    // Called on the event-loop thread after each move or resize of the window.
    // One listener per window; a later call replaces the earlier one.
    virtual void on_moved_or_resized(std::function<void()> listener) = 0;
};

using WindowPtr = std::shared_ptr<Window>;

struct WindowConfig {
    std::string label;
    std::string title;
    Size inner_logical;
    Size min_inner_logical;
    std::optional<Point> position;  // outer top-left; none: centred or system-placed
    bool centered = false;
    bool visible = false;
    bool focus_on_show = true;
    std::optional<std::uint32_t> background_rgba;       // 0xRRGGBBAA
    std::optional<std::uint32_t> dark_background_rgba;  // instead, when the window opens in the dark theme
    // Made ahead of need: hidden, its page loads and then waits, before it
    // asks for a document, until put_to_use(). Not counted among the
    // program's windows until then, so it keeps no program running alone.
    bool standby = false;
};

class Host {
public:
    virtual ~Host() = default;

    // The open window with this label, or null.
    virtual WindowPtr window(const std::string& label) = 0;

    // Creates a window that loads the reader page. Event-loop thread only.
    virtual Result<WindowPtr> create_window(const WindowConfig& config) = 0;

    // Runs work on the event-loop thread. Safe from any thread.
    virtual void post(std::function<void()> work) = 0;

    // Runs work on the event-loop thread after a delay: the equivalent of a
    // short-lived thread that sleeps and then posts. Safe from any thread.
    virtual void post_delayed(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace tl::host
