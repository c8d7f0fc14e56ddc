/*
 * Runs one top-level GTK window with one web view in it, from construction through standby and use
 * to closing. The view is built first, then the window that takes it in, and the page load starts
 * once both exist. Operations on the window first ask check_open, then convert between the
 * caller's physical pixels and GTK's logical ones. Signal handlers record the maximized,
 * fullscreen and geometry state that those operations and state_to_store read. A standby window
 * loads its page hidden until put_to_use shows it, and detach ends the object's use by
 * disconnecting handlers and clearing pointers.
 */
#include "host/gtk/window.h"

#include <cmath>

#include "host/gtk/assets.h"
#include "host/gtk/bridge.h"
#include "host/gtk/dragdrop.h"
#include "host/gtk/frame.h"
#include "host/gtk/gtk_host.h"
#include "host/gtk/guard.h"
#include "host/gtk/nav_buttons.h"
#include "host/gtk/page_policy.h"
#include "host/gtk/random_token.h"
#include "host/gtk/trace.h"
#include "services/commands/json_string.h"

namespace tl::host::gtk {
namespace {

// Logical pixels per physical pixel before the window has a monitor of its own.
int default_scale() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // A display may have no primary monitor set; the first one then stands in, and with no monitor
    // at all the scale is 1.
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Rounds down rather than toward zero, so coordinates left of or above the origin shift the same
// way as the others: -3 at scale 2 gives -2, where integer division would give -1.
std::int32_t to_logical(std::int32_t v, int scale) {
    return static_cast<std::int32_t>(std::floor(double(v) / scale));
}

// The page shows these after "snap failed: " and "pin failed: ".
constexpr const char* kCannotPlace =
    "this desktop (Wayland) places windows itself: a program can neither read nor set where its window is";
constexpr const char* kCannotKeepAbove =
    "this desktop (Wayland) does not let a program keep its window above others";

}  // namespace

GtkHostWindow::GtkHostWindow(GtkHost& host, const WindowConfig& config)
    : host_(host),
      label_(config.label),
      key_(random_token()),
      standby_(config.standby),
      light_fill_(config.background_rgba),
      dark_fill_(config.dark_background_rgba) {
    // The order matters: build_window puts view_ into the window, and fill_background colours
    // both.
    build_view();
    build_window(config);
    fill_background();
    // Connected before the load is requested, so that its first event is traced too.
    if (tracing()) g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    webkit_web_view_load_uri(view_, tracing() ? kTimelinePageUrl : kPageUrl);
    trace("page requested");
    // Standby overrides a visible config; such a window is first shown by put_to_use or show.
    if (config.visible && !standby_) gtk_widget_show(window_);
}

// What the window shows before its page draws: the background of the theme
// the page showed last.
void GtkHostWindow::fill_background() {
    // Without a dark fill the theme variant is left alone and the light fill is used, if there is
    // one; with neither, GTK's and WebKit's own backgrounds stay.
    const bool dark = dark_fill_ && host_.opens_dark();
    if (dark_fill_) compat::set_theme_variant(window_, dark ? "dark" : nullptr);
    if (auto background = dark ? dark_fill_ : light_fill_) {
        // The colour is packed with red in the top byte and alpha in the lowest: 0x336699ff gives
        // red 0.2, green 0.4, blue 0.6 and alpha 1.
        const std::uint32_t c = *background;
        GdkRGBA rgba{((c >> 24) & 0xff) / 255.0, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                     (c & 0xff) / 255.0};
        webkit_web_view_set_background_color(view_, &rgba);
        compat::set_window_background(window_, rgba);
        compat::set_toplevel_fill(window_, rgba);
    }
}

// The content manager is the one GTK-side object this class holds a reference of its own to. The
// window belongs to GTK and the view to the window, so neither is released here.
GtkHostWindow::~GtkHostWindow() {
    if (content_) g_object_unref(content_);
}

void GtkHostWindow::build_view() {
    content_ = webkit_user_content_manager_new();
    const std::string script_text = bridge_script(key_, standby_);
    const char* allow[] = {"tallowen://app/*", nullptr};
    // Injected at document start, so the bridge script runs before the page's own scripts, and
    // limited to the top frame and the program's origin, so no other address gets it.
    WebKitUserScript* script =
        webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    // The line-copy fallback (execCommand) needs this without a fresh gesture.
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // A document's page is drawn without the GL compositor: without a GPU
    // (software GL) compositing cost a second before the first frame and made
    // PageDown take over half a second, and it holds its own buffers. Nothing
    // the reader shows needs it.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The page never navigates, so a back-forward cache would only hold memory.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    // Keys and the wheel move the view at once, as in other readers: under
    // software drawing each frame of the glide costs a full repaint, so a
    // PageDown took about twice the work and showed its first change later.
    // Jumps the page asks for (contents, links) still glide.
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
    if (g_getenv("TALLOWEN_DEVTOOLS")) {
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    }

    // WebKit accepts the context, the content manager and the automation flag at construction
    // only, so they are given as properties here and cannot be changed on a finished view.
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", host_.context(), "user-content-manager", content_, "settings",
        settings, "is-controlled-by-automation", host_.automation() ? TRUE : FALSE, nullptr));
    // The view keeps its own reference to the settings.
    g_object_unref(settings);

    // view_ and content_ exist by now, but window_ does not: what these attach can use the window
    // only later, when their handlers run. They are in place before the constructor requests the
    // page.
    attach_bridge(*this);
    attach_page_policy(*this);
    attach_drag_drop(*this);
    attach_nav_buttons(*this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

void GtkHostWindow::build_window(const WindowConfig& config) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // A window in standby joins the application when it is put to use: until
    // then the program ends with its last window in use.
    if (!standby_) gtk_window_set_application(GTK_WINDOW(window_), host_.app());
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), config.focus_on_show ? TRUE : FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(config.inner_logical.width),
                                static_cast<int>(config.inner_logical.height));
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_inner_logical.width);
    hints.min_height = static_cast<int>(config.min_inner_logical.height);
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);

    // The configured position is in physical pixels and GTK moves in logical ones: x = 300 at
    // scale 2 becomes 150. The window has no monitor yet, so the scale is that of the default one.
    // An explicit position takes precedence over centring.
    if (config.position) {
        const int s = default_scale();
        gtk_window_move(GTK_WINDOW(window_), to_logical(config.position->x, s),
                        to_logical(config.position->y, s));
    } else if (config.centered) {
        gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    }
    // Applied after the configured placement, because stored geometry is to have the last word.
    // restored_ later keeps put_to_use from moving the window to the position it is given.
    if (auto stored = host_.stored_state(label_)) {
        geometry_.restore(GTK_WINDOW(window_), *stored, config.centered);
        restored_ = true;
    }

    // The new view carries a floating reference, which the container takes over; from here the
    // view lives as long as the window keeps it.
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));

    // Connected before the window is realized, so that early events are not lost. Each handler
    // gets this as its data, which is also how detach finds and removes them.
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(window_, "map", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    // Realized now, so that geometry queries and the theme variant work while
    // the window is still invisible.
    gtk_widget_realize(window_);
}

// The object can outlive its GTK window, and detach leaves window_ and view_ null, so an operation
// that touches either has to pass this check first.
Status GtkHostWindow::check_open() const {
    if (closed_ || !window_) return Status::fail("the window is closed");
    return Status::ok();
}

// Reads window_ without a check, so callers run check_open beforehand. The result is at least 1
// because the setters divide by it.
int GtkHostWindow::scale() const {
    return std::max(1, gtk_widget_get_scale_factor(window_));
}

Result<Point> GtkHostWindow::outer_position() const {
    if (auto st = check_open(); !st) return Result<Point>::fail(st.error());
    // A Wayland client is never told where its window is; a made-up corner
    // would send restores and cascades astray.
    if (!can_place(window_)) return Result<Point>::fail(kCannotPlace);
    if (!gtk_widget_get_window(window_)) return Result<Point>::fail("the window has no position yet");
    // The frame is in logical pixels, so a corner at 100, 50 on a monitor of scale 2 is answered
    // as 200, 100.
    const GdkRectangle frame = visible_frame(window_);
    const int s = scale();
    return Result<Point>::ok({frame.x * s, frame.y * s});
}

Result<Size> GtkHostWindow::inner_size() const {
    if (auto st = check_open(); !st) return Result<Size>::fail(st.error());
    int w = 0, h = 0;
    // GTK answers the size in logical pixels, and before the window is mapped too: 800 by 600 at
    // scale 2 becomes 1600 by 1200.
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    const int s = scale();
    return Result<Size>::ok({static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)});
}

Result<Size> GtkHostWindow::outer_size() const {
    if (auto st = check_open(); !st) return Result<Size>::fail(st.error());
    if (!gtk_widget_get_window(window_)) return Result<Size>::fail("the window has no size yet");
    const GdkRectangle frame = visible_frame(window_);
    const int s = scale();
    return Result<Size>::ok(
        {static_cast<std::uint32_t>(frame.width * s), static_cast<std::uint32_t>(frame.height * s)});
}

Result<double> GtkHostWindow::scale_factor() const {
    if (auto st = check_open(); !st) return Result<double>::fail(st.error());
    return Result<double>::ok(scale());
}

Result<std::optional<Monitor>> GtkHostWindow::current_monitor() const {
    using R = Result<std::optional<Monitor>>;
    if (auto st = check_open(); !st) return R::fail(st.error());
    GdkWindow* w = gtk_widget_get_window(window_);
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* monitor = w ? gdk_display_get_monitor_at_window(display, w) : nullptr;
    // Having no monitor is not a failure: the caller gets a successful result with an empty value,
    // and an error only for a closed window.
    if (!monitor) return R::ok(std::nullopt);
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The monitor's own factor is used, not the window's, since the work area belongs to the
    // monitor.
    const int s = std::max(1, gdk_monitor_get_scale_factor(monitor));
    Monitor m;
    m.work_area = {area.x * s, area.y * s, static_cast<std::uint32_t>(area.width * s),
                   static_cast<std::uint32_t>(area.height * s)};
    m.scale = s;
    return R::ok(m);
}

Status GtkHostWindow::set_outer_position(Point p) {
    if (auto st = check_open(); !st) return st;
    if (!can_place(window_)) return Status::fail(kCannotPlace);
    const int s = scale();
    const GdkPoint corner{to_logical(p.x, s), to_logical(p.y, s)};
    // GTK remembers a move asked for before mapping and applies it when the window appears. A
    // mapped window goes through placing_ instead, which detach cancels should the window close
    // meanwhile.
    if (!gtk_widget_get_mapped(window_)) {
        gtk_window_move(GTK_WINDOW(window_), corner.x, corner.y);
        return Status::ok();
    }
    placing_.move(window_, corner.x, corner.y);
    return Status::ok();
}

Status GtkHostWindow::set_inner_size(Size size) {
    if (auto st = check_open(); !st) return st;
    const int s = scale();
    // Division drops the remainder and the result is kept at 1 or more, as GTK rejects a size of
    // zero: 1601 at scale 2 gives 800, and 1 gives 1 rather than 0.
    const int w = std::max(1, static_cast<int>(size.width) / s);
    const int h = std::max(1, static_cast<int>(size.height) / s);
    // Unlike a move, a resize still works where the desktop places windows itself, so this case
    // takes the plain GTK route instead of failing.
    if (!can_place(window_) || !gtk_widget_get_mapped(window_)) {
        gtk_window_resize(GTK_WINDOW(window_), w, h);
        return Status::ok();
    }
    placing_.resize(window_, w, h);
    return Status::ok();
}

Status GtkHostWindow::set_always_on_top(bool on) {
    if (auto st = check_open(); !st) return st;
    if (!can_place(window_)) return Status::fail(kCannotKeepAbove);
    gtk_window_set_keep_above(GTK_WINDOW(window_), on ? TRUE : FALSE);
    return Status::ok();
}

Status GtkHostWindow::show() {
    if (auto st = check_open(); !st) return st;
    // The milestone is written at the first call only; later calls just show the window again.
    if (!shown_) trace(("shown " + label_).c_str());
    shown_ = true;
    gtk_widget_show(window_);
    return Status::ok();
}

Status GtkHostWindow::set_focus() {
    if (auto st = check_open(); !st) return st;
    // Window managers compare this time with the user's latest action when they decide whether to
    // grant the focus or merely flag the window.
    gtk_window_present_with_time(GTK_WINDOW(window_), compat::user_time(window_));
    return Status::ok();
}

Status GtkHostWindow::unminimize() {
    if (auto st = check_open(); !st) return st;
    gtk_window_deiconify(GTK_WINDOW(window_));
    return Status::ok();
}

Result<SizeState> GtkHostWindow::size_state() const {
    if (auto st = check_open(); !st) return Result<SizeState>::fail(st.error());
    // Fullscreen is tested first because both flags can be set at once, as when a maximized window
    // goes fullscreen.
    if (fullscreen_) return Result<SizeState>::ok(SizeState::Fullscreen);
    return Result<SizeState>::ok(maximized_ ? SizeState::Maximized : SizeState::Normal);
}

// These are requests to the window manager. size_state keeps answering the old state until
// on_window_state hears of the change, so reading it straight after this call may not show the new
// one.
Status GtkHostWindow::set_size_state(SizeState state) {
    if (auto st = check_open(); !st) return st;
    GtkWindow* w = GTK_WINDOW(window_);
    switch (state) {
        case SizeState::Normal:
            // Both flags can be set, and each needs its own request; leaving fullscreen alone
            // could end in a maximized window.
            if (fullscreen_) gtk_window_unfullscreen(w);
            if (maximized_) gtk_window_unmaximize(w);
            break;
        case SizeState::Maximized:
            gtk_window_maximize(w);
            break;
        case SizeState::Fullscreen:
            gtk_window_fullscreen(w);
            break;
    }
    return Status::ok();
}

Status GtkHostWindow::set_title(const std::string& title) {
    if (auto st = check_open(); !st) return st;
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    return Status::ok();
}

Status GtkHostWindow::put_to_use(std::optional<Point> position) {
    if (auto st = check_open(); !st) return st;
    // A second call succeeds without doing anything, as does a call on a window that never was in
    // standby.
    if (!standby_) return Status::ok();
    standby_ = false;
    // Geometry restored from storage wins over the position offered here.
    if (position && !restored_) {
        const int s = default_scale();
        gtk_window_move(GTK_WINDOW(window_), to_logical(position->x, s), to_logical(position->y, s));
    }
    trace(("put to use " + label_).c_str());
    gtk_window_set_application(GTK_WINDOW(window_), host_.app());
    fill_background();  // the theme may have changed since it was made
    gtk_widget_show(window_);
    // The replies are moved to a local list first, so answering them cannot disturb the vector
    // being walked. Since standby_ is already false, a new until_in_use is answered at once and
    // not queued.
    std::vector<Reply> held = std::move(held_);
    held_.clear();
    for (Reply& reply : held) reply.json("true");
    return Status::ok();
}

// Tells the page when its window is put to use. A window already in use answers false at once; in
// standby the reply is kept until put_to_use answers true or detach drops it.
void GtkHostWindow::until_in_use(Reply reply) {
    if (closed_) return reply.error("the window is closed");
    if (!standby_) return reply.json("false");
    held_.push_back(std::move(reply));
}

Status GtkHostWindow::set_theme(const std::optional<std::string>& theme) {
    if (auto st = check_open(); !st) return st;
    // Checked before anything is touched, so an unknown name changes neither the window nor the
    // host.
    if (theme && *theme != "dark" && *theme != "light")
        return Status::fail("theme must be \"dark\" or \"light\"");
    compat::set_theme_variant(window_, theme ? theme->c_str() : nullptr);
    // An empty theme clears the variant but is not reported, since it names neither dark nor
    // light.
    if (theme) host_.theme_shown(*theme == "dark");
    return Status::ok();
}

Status GtkHostWindow::emit(const std::string& event, const std::string& payload_json) {
    if (auto st = check_open(); !st) return st;
    // Both values are written as quoted string literals, so __emit receives the payload as JSON
    // text and not as an object. The test for __HOST__ turns the call into a no-op in a page
    // without the bridge. An ok status does not tell whether the script succeeded.
    const std::string script = "window.__HOST__&&window.__HOST__.__emit(" + commands::json_string(event) +
                               "," + commands::json_string(payload_json) + ")";
    compat::run_script(view_, script.c_str());
    return Status::ok();
}

std::optional<WindowState> GtkHostWindow::state_to_store() const {
    // A window that was never mapped, such as an unused standby one, has no geometry worth
    // storing. This has to be asked before detach, which clears window_.
    if (!mapped_once_ || !window_) return std::nullopt;
    return geometry_.to_store(GTK_WINDOW(window_), maximized_, fullscreen_);
}

void GtkHostWindow::detach() {
    if (closed_) return;
    // Set before the rest is taken apart, so whatever runs during it already sees a closed window;
    // a repeated call returns above.
    closed_ = true;
    listener_ = nullptr;
    placing_.cancel();
    cancel_drag_drop(drop_);
    held_.clear();  // each answers the page with an error
    // The handlers were connected with this as their data, so one call per object removes them
    // all. Left connected, a late signal would reach an object that may be gone.
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    if (content_) g_signal_handlers_disconnect_by_data(content_, this);
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
    window_ = nullptr;
    view_ = nullptr;
}

gboolean GtkHostWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    guarded("window", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        if (self->closed_) return;
        // The event's own coordinates are not reliable under a reparenting
        // window manager; ask for the position instead.
        int x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(self->window_), &x, &y);
        gtk_window_get_size(GTK_WINDOW(self->window_), &w, &h);
        // Sizes seen while maximized or fullscreen are kept out, so that the normal geometry stays
        // the one to return to. Events before the first map are skipped too; on_map records the
        // starting values.
        if (!self->maximized_ && !self->fullscreen_ && self->mapped_once_)
            self->geometry_.normal_geometry(x, y, w, h);
        const GdkRectangle now{x, y, w, h};
        // Configure events can repeat with nothing changed; the listener is called only when
        // position or size differs from the last one seen.
        if (self->last_notified_ && gdk_rectangle_equal(&*self->last_notified_, &now)) return;
        self->last_notified_ = now;
        if (self->listener_ && self->mapped_once_) self->listener_();
    });
    // FALSE lets the event go on to GTK's own handling.
    return FALSE;
}

gboolean GtkHostWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    guarded("window", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        // The event carries the complete new state, not just what changed, so both flags can
        // simply be overwritten.
        self->maximized_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        self->fullscreen_ = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    });
    return FALSE;
}

void GtkHostWindow::on_map(GtkWidget*, gpointer data) {
    guarded("window", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        // Map is emitted again whenever a hidden window is shown; only the first counts.
        if (self->mapped_once_) return;
        self->mapped_once_ = true;
        trace(("mapped " + self->label_).c_str());
        int x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(self->window_), &x, &y);
        gtk_window_get_size(GTK_WINDOW(self->window_), &w, &h);
        // on_configure ignores events before this point, so a window that is never moved or
        // resized gets its normal geometry from here.
        if (!self->maximized_ && !self->fullscreen_) self->geometry_.normal_geometry(x, y, w, h);
    });
}

void GtkHostWindow::on_destroy(GtkWidget*, gpointer data) {
    guarded("window", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        // A copy, because window_closed may release self, and a reference to label_ would then
        // dangle in the middle of the call.
        const std::string label = self->label_;
        self->host_.window_closed(label);  // reads the geometry first, then may release self
    });
}

void GtkHostWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    // Indexed by WebKitLoadEvent, whose values run from started at 0 to finished at 3; the range
    // check skips any other value.
    static const char* const names[] = {"load started", "load redirected", "load committed", "load finished"};
    if (event >= 0 && event < 4) trace(names[event]);
}

gboolean GtkHostWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                       gpointer data) {
    guarded("page", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        log_line("page", self->label_ + ": loading " + (uri ? uri : "") +
                             " failed: " + (error ? error->message : ""));
    });
    // FALSE leaves the failure to WebKit's default handling; this handler only logs it.
    return FALSE;
}

void GtkHostWindow::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer data) {
    guarded("page", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended";
        log_line("page", self->label_ + ": the web process " + why);
        // A window kept ready with no page left to show is no use: the next
        // document gets a new window instead. Closed after this signal, not
        // while the view is still telling of its process.
        if (self->standby_)
            self->host_.post([weak = self->weak_from_this()] {
                // The task holds a weak pointer because the window may be released before it runs.
                // The other two tests cover a window that was detached meanwhile but is still held
                // elsewhere.
                auto w = weak.lock();
                if (w && !w->closed_ && w->window_) gtk_widget_destroy(w->window_);
            });
    });
}

void GtkHostWindow::on_view_close(WebKitWebView*, gpointer data) {
    // The page (or an automation session) closed itself.
    guarded("window", [&] {
        auto* self = static_cast<GtkHostWindow*>(data);
        // Destroying the widget emits destroy, so closing from the page takes the same path
        // through on_destroy and the host as any other close.
        if (!self->closed_ && self->window_) gtk_widget_destroy(self->window_);
    });
}

}  // namespace tl::host::gtk
