/*
 * Connects two handlers to the window's web view: one settles policy decisions, the other answers
 * requests for a new view with none. An address goes through when is_own_origin accepts it;
 * otherwise the decision is ignored and logged. The return value tells WebKit whether the decision
 * was settled here.
 */
#include "host/gtk/page_policy.h"

#include "host/gtk/assets.h"
#include "host/gtk/guard.h"
#include "host/gtk/window.h"

namespace tl::host::gtk {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    return guarded(
        "policy",
        [&]() -> gboolean {
            switch (type) {
                case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
                    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                    WebKitNavigationAction* action =
                        webkit_navigation_policy_decision_get_navigation_action(nav);
                    // The string belongs to the request, so it is not freed here. It can be null,
                    // which the refusal below logs as "(none)".
                    const char* uri =
                        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                    if (is_own_origin(uri)) {
                        webkit_policy_decision_use(decision);
                    } else {
                        log_line("policy", std::string("navigation refused: ") + (uri ? uri : "(none)"));
                        webkit_policy_decision_ignore(decision);
                    }
                    // TRUE ends the signal: the decision has been used or ignored above and must
                    // not be settled a second time.
                    return TRUE;
                }
                case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                    log_line("policy", "new window refused");
                    webkit_policy_decision_ignore(decision);
                    return TRUE;
                // What remains is the decision on a response, and FALSE leaves it to WebKit's
                // default.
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
}

}  // namespace tl::host::gtk
