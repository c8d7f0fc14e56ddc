#include "host/gtk/bridge.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/gtk/assets.h"
#include "host/gtk/byte_channel.h"
#include "host/gtk/gtk_host.h"
#include "host/gtk/guard.h"
#include "host/gtk/host_ops.h"
#include "host/gtk/page_policy.h"
#include "host/gtk/random_token.h"
#include "host/gtk/reply.h"
#include "host/gtk/window.h"

namespace tl::host::gtk {
namespace {

constexpr const char* kChannel = "host";
// The page keeps a few texts it was sent (images of the current document) and
// names them with each call; more names than this are not read.
constexpr int kMaxKeptTexts = 64;

// A string property of a message object, or empty when absent or not a string.
std::string string_property(JSCValue* object, const char* name) {
    JSCValue* v = jsc_value_object_get_property(object, name);
    std::string out;
    if (v && jsc_value_is_string(v)) {
        gchar* s = jsc_value_to_string(v);
        out = s ? s : "";
        g_free(s);
    }
    if (v) g_object_unref(v);
    return out;
}

// The strings of an array property; empty when absent or not an array.
std::vector<std::string> strings_property(JSCValue* object, const char* name) {
    std::vector<std::string> out;
    JSCValue* v = jsc_value_object_get_property(object, name);
    if (v && jsc_value_is_array(v)) {
        JSCValue* length = jsc_value_object_get_property(v, "length");
        const int n = length ? jsc_value_to_int32(length) : 0;
        if (length) g_object_unref(length);
        for (int i = 0; i < n && i < kMaxKeptTexts; ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(v, static_cast<guint>(i));
            if (item && jsc_value_is_string(item)) {
                gchar* text = jsc_value_to_string(item);
                out.emplace_back(text ? text : "");
                g_free(text);
            }
            if (item) g_object_unref(item);
        }
    }
    if (v) g_object_unref(v);
    return out;
}

bool true_property(JSCValue* object, const char* name) {
    JSCValue* v = jsc_value_object_get_property(object, name);
    const bool yes = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
    if (v) g_object_unref(v);
    return yes;
}

// What the page said with its call about the answers it takes: through shared
// memory (`direct`), and which texts it still holds (`kept`, by name).
struct Call {
    bool direct = false;
    std::vector<std::string> kept;
};

// Bytes go through shared memory when the page can take them that way, else
// through the scheme.
void answer_bytes(GtkHostWindow& window, const commands::Answer& answer, bool direct, Reply& reply) {
    if (direct) {
        const std::string token = random_token();
        if (send_bytes_to_page(window.view(), token, *answer.bytes)) return reply.direct(token);
        log_line("bridge", "shared memory unavailable; answering through the scheme");
    }
    reply.bytes(window.host().bytes().put(answer.bytes));
}

// Below this a string answer goes as JSON: writing and parsing it costs less
// than making and mapping a memory file.
constexpr std::size_t kTextByMemoryFrom = 64 * 1024;

// A long string (a rendered document) goes through shared memory as UTF-8,
// which the page decodes in one pass, instead of being written as a JSON
// literal, copied into a script value and parsed again: for a 3 MB render
// that was about a tenth of a second.
// A text the page says it still holds under the backend's name for it (one
// image named by many links) is answered by that name: forty links to a 30 MB
// image sent 40 MB forty times through both processes.
void answer_text(GtkHostWindow& window, const commands::Answer& answer, const Call& call, Reply& reply) {
    const std::string& kept = answer.kept_name;
    if (!kept.empty() && std::find(call.kept.begin(), call.kept.end(), kept) != call.kept.end())
        return reply.same_text(kept);
    if (call.direct && answer.text->size() >= kTextByMemoryFrom) {
        const std::string token = random_token();
        if (send_bytes_to_page(window.view(), token, *answer.text)) return reply.direct_text(token, kept);
    }
    reply.json(answer.to_json(), kept);
}

// The arguments as JSON text; empty for none. False when they are not JSON.
bool args_json(JSCValue* message, std::string& out) {
    JSCValue* v = jsc_value_object_get_property(message, "args");
    bool ok = true;
    if (v && !jsc_value_is_undefined(v) && !jsc_value_is_null(v)) {
        gchar* text = jsc_value_to_json(v, 0);
        if (text)
            out = text;
        else
            ok = false;
        g_free(text);
    }
    if (v) g_object_unref(v);
    return ok;
}

void give_answer(GtkHostWindow& window, const commands::Answer& answer, const Call& call, Reply& reply) {
    switch (answer.kind) {
        case commands::Answer::Kind::Ok:
            if (answer.bytes)
                answer_bytes(window, answer, call.direct, reply);
            else if (answer.text)
                answer_text(window, answer, call, reply);
            else
                reply.json(answer.json);
            return;
        case commands::Answer::Kind::Error:
        case commands::Answer::Kind::Rejected:
            reply.error(answer.message);
            return;
    }
}

// A command that may run anywhere goes to the worker; the answer comes back
// to the window if it is still open by then.
void answer_command(GtkHostWindow& window, const std::string& name, std::string args, Call call,
                    Reply reply) {
    GtkHost& host = window.host();
    commands::CallContext context{window.label()};
    if (!host.command_runs_anywhere(name)) {
        give_answer(window, host.commands()(name, args, context), call, reply);
        return;
    }
    // The handler is copied: it only reads the command table, which is
    // complete before the first page loads.
    auto shared = std::make_shared<Reply>(std::move(reply));
    host.worker().run(
        [run = host.commands(), name, args = std::move(args), context] { return run(name, args, context); },
        [weak = window.weak_from_this(), call = std::move(call), shared](commands::Answer answer) {
            auto open = weak.lock();
            if (!open || open->closed()) return shared->error("the window is closed");
            give_answer(*open, answer, call, *shared);
        });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* raw,
                    gpointer data) {
    Reply reply(raw, jsc_value_get_context(message));
    auto& window = *static_cast<GtkHostWindow*>(data);
    try {
        if (window.closed()) return reply.error("the window is closed"), TRUE;
        // Both the view's page and the sender's key must be ours: the key
        // lives only in the script injected into our own top frame.
        const char* uri = webkit_web_view_get_uri(window.view());
        if (!is_own_origin(uri) || !jsc_value_is_object(message) ||
            string_property(message, "key") != window.bridge_key()) {
            log_line("bridge", "call refused: not from the program's own page");
            reply.error("refused: the call did not come from the program's own page");
            return TRUE;
        }
        const std::string kind = string_property(message, "kind");
        const std::string name = string_property(message, "name");
        std::string args;
        if (!args_json(message, args)) return reply.error("the arguments are not JSON"), TRUE;

        if (kind == "command" && name == "open_external" && !take_user_gesture(window)) {
            log_line("bridge", "open_external refused: no click or key led to it");
            reply.error("链接只在点击后打开");
        } else if (kind == "command")
            answer_command(window, name, std::move(args),
                           Call{true_property(message, "direct"), strings_property(message, "kept")},
                           std::move(reply));
        else if (kind == "op")
            run_host_op(window, name, args, std::move(reply));
        else
            reply.error("unknown kind of call: " + kind);
    } catch (const std::exception& e) {
        log_line("bridge", e.what());
        reply.error(std::string("internal error: ") + e.what());
    } catch (...) {
        log_line("bridge", "unknown exception");
        reply.error("internal error");
    }
    return TRUE;
}

}  // namespace

void attach_bridge(GtkHostWindow& window) {
    WebKitUserContentManager* content = window.content_manager();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::host", G_CALLBACK(on_message), &window);
}

}  // namespace tl::host::gtk
