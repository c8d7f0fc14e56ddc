/*
 * Decides which navigations the webview may make and remembers the user's last input. Both facts
 * it needs, that a page was committed and when the last press came, are stored as data on the view
 * object, so they live and die with it. The signal handlers write them; may_navigate and
 * take_user_gesture read them.
 */
#include "host/gtk/page_policy.h"

#include "host/gtk/assets.h"
#include "host/gtk/guard.h"
#include "host/gtk/window.h"

#include <string_view>

namespace tl::host::gtk {
namespace {

constexpr const char* kPageShownKey = "tl-page-shown";
constexpr const char* kLastGestureKey = "tl-last-gesture";
// A click's handler asks at once; a slow page still asks within this.
constexpr gint64 kGestureLifetimeUs = 2 * G_USEC_PER_SEC;

// Stamps each press with monotonic time, which a change of the system clock does not move. Setting
// the data again frees the earlier stamp through g_free, and FALSE lets the press go on to the
// page.
gboolean on_user_input(GtkWidget* view, GdkEvent*, gpointer) {
    auto* at = g_new(gint64, 1);
    *at = g_get_monotonic_time();
    g_object_set_data_full(G_OBJECT(view), kLastGestureKey, at, g_free);
    return FALSE;
}

// Without a '#', find gives npos and substr then returns the whole address.
std::string_view without_fragment(std::string_view uri) {
    return uri.substr(0, uri.find('#'));
}

// The first load brings the page; after that only moves within it (a
// footnote's anchor) go ahead. A document that reloads the page, or sends it
// to another of the program's own addresses, would lose the reader's place
// and could loop forever.
bool may_navigate(WebKitWebView* view, const char* uri) {
    if (!is_own_origin(uri)) return false;
    if (!g_object_get_data(G_OBJECT(view), kPageShownKey)) return true;
    const char* current = webkit_web_view_get_uri(view);
    return current && std::string_view(uri).find('#') != std::string_view::npos &&
           without_fragment(uri) == without_fragment(current);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // The mark is set at commit, not at the start of the load, so the first navigation is still
    // judged as a first one. It is never cleared.
    if (event == WEBKIT_LOAD_COMMITTED) g_object_set_data(G_OBJECT(view), kPageShownKey, GINT_TO_POINTER(1));
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    return guarded(
        "policy",
        [&]() -> gboolean {
            switch (type) {
                case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
                    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                    WebKitNavigationAction* action =
                        webkit_navigation_policy_decision_get_navigation_action(nav);
                    const char* uri =
                        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                    if (may_navigate(view, uri)) {
                        webkit_policy_decision_use(decision);
                    } else {
                        log_line("policy", std::string("navigation refused: ") + (uri ? uri : "(none)"));
                        webkit_policy_decision_ignore(decision);
                    }
                    // TRUE tells WebKit the decision has been made here, by use or ignore; the
                    // default branch's FALSE leaves other kinds, such as responses, to WebKit's
                    // own handling.
                    return TRUE;
                }
                case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                    log_line("policy", "new window refused");
                    webkit_policy_decision_ignore(decision);
                    return TRUE;
                default:
                    return FALSE;
            }
        },
        FALSE);
}

// A request for a new web view (window.open, target=_blank) gets none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

}  // namespace

void attach_page_policy(GtkHostWindow& window) {
    WebKitWebView* view = window.view();
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
    g_signal_connect(view, "create", G_CALLBACK(on_create), &window);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &window);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_user_input), nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_user_input), nullptr);
}

bool take_user_gesture(GtkHostWindow& window) {
    GObject* view = G_OBJECT(window.view());
    const auto* at = static_cast<const gint64*>(g_object_get_data(view, kLastGestureKey));
    // Must be worked out before the data is cleared, since clearing frees the stamp that at points
    // to. A press at 10.0 s still counts at 11.5 s but not at 12.5 s; either way the stamp is gone
    // afterwards, so a second call without new input gives false.
    const bool recent = at && g_get_monotonic_time() - *at <= kGestureLifetimeUs;
    g_object_set_data(view, kLastGestureKey, nullptr);
    return recent;
}

}  // namespace tl::host::gtk
