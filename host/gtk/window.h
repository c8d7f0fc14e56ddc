// One program window: a GtkWindow holding the reader page in a WebKitWebView,
// seen by the rest of the program as a host::Window in physical pixels.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clipboard_parts.h"
#include "host/gtk/compat.h"
#include "host/gtk/dragdrop.h"
#include "host/gtk/frame.h"
#include "host/gtk/geometry_memory.h"
#include "host/gtk/reply.h"
#include "host/host.h"
#include "host/window_state.h"

namespace tl::host::gtk {

class GtkHost;

class GtkHostWindow final : public Window, public std::enable_shared_from_this<GtkHostWindow> {
public:
    GtkHostWindow(GtkHost& host, const WindowConfig& config);
    ~GtkHostWindow() override;
    GtkHostWindow(const GtkHostWindow&) = delete;
    GtkHostWindow& operator=(const GtkHostWindow&) = delete;

    std::string label() const override { return label_; }

    Result<Point> outer_position() const override;
    Result<Size> inner_size() const override;
    Result<Size> outer_size() const override;
    Result<double> scale_factor() const override;
    Result<std::optional<Monitor>> current_monitor() const override;

    Status set_outer_position(Point p) override;
    Status set_inner_size(Size s) override;
    Status set_always_on_top(bool on) override;
    Status show() override;
    bool shown() const override { return shown_; }
    Status set_focus() override;
    Status unminimize() override;
    Result<SizeState> size_state() const override;
    Status set_size_state(SizeState state) override;
    Status set_title(const std::string& title) override;
    Status put_to_use(std::optional<Point> position) override;
    Status emit(const std::string& event, const std::string& payload_json) override;
    void on_moved_or_resized(std::function<void()> listener) override { listener_ = std::move(listener); }

    // "dark", "light", or none to follow the system again.
    Status set_theme(const std::optional<std::string>& theme);

    // The page asks this before it asks for its document: answered at once,
    // false, unless the window is in standby; then true once it is put to use.
    void until_in_use(Reply reply);

    // For the bridge and the page's host operations.
    bool closed() const { return closed_; }
    GtkHost& host() { return host_; }
    GtkWindow* toplevel() const { return GTK_WINDOW(window_); }
    WebKitWebView* view() const { return view_; }
    WebKitUserContentManager* content_manager() const { return content_; }
    const std::string& bridge_key() const { return key_; }
    DropTracking& drop() { return drop_; }
    // The parts of a long copy from this window's page, until its last.
    ClipboardParts& clipboard_parts() { return clipboard_parts_; }

    // The geometry to store for this window, once it has been on screen.
    std::optional<WindowState> state_to_store() const;
    // The toolkit window is being destroyed: every later call fails and no
    // callback reaches this object any more.
    void detach();

private:
    void build_view();
    void build_window(const WindowConfig& config);
    void fill_background();
    Status check_open() const;
    int scale() const;

    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
    static void on_map(GtkWidget*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
    static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);

    GtkHost& host_;
    std::string label_;
    std::string key_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    bool closed_ = false;
    bool shown_ = false;  // show() was asked for
    bool standby_ = false;
    bool restored_ = false;    // placed by the window-state store
    std::vector<Reply> held_;  // the page's until_in_use, while in standby
    std::optional<std::uint32_t> light_fill_;
    std::optional<std::uint32_t> dark_fill_;
    std::function<void()> listener_;
    DropTracking drop_;
    ClipboardParts clipboard_parts_;

    // Geometry as last seen, for the window-state store and for telling real
    // moves and resizes from repeated configure events.
    bool mapped_once_ = false;
    bool maximized_ = false;
    bool fullscreen_ = false;
    GeometryMemory geometry_;
    std::optional<GdkRectangle> last_notified_;
    // Moves and resizes of the mapped window, sent together (see frame.h).
    PendingPlacement placing_;
};

}  // namespace tl::host::gtk
