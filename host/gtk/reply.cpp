/*
 * Wraps WebKit's script message reply so that it is answered exactly once. The public methods
 * differ only in the key they pass to send, which builds the object for the page, returns it and
 * clears reply_; that null pointer marks the call as answered or moved away.
 */
#include "host/gtk/reply.h"

namespace tl::host::gtk {

Reply::Reply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

// Takes over both references without adding any. Nulling the source keeps its destructor from
// answering the call or releasing the context.
Reply::Reply(Reply&& other) noexcept : reply_(other.reply_), context_(other.context_) {
    other.reply_ = nullptr;
    other.context_ = nullptr;
}

Reply::~Reply() {
    // Comes before the context is released, because send builds its values in it.
    if (reply_) error("the host dropped the call without an answer");
    if (context_) g_object_unref(context_);
}

void Reply::json(const std::string& json_text, const std::string& kept) {
    send(true, "json", json_text, kept);
}
void Reply::bytes(const std::string& url) {
    send(true, "bytes", url);
}
void Reply::direct(const std::string& token) {
    send(true, "direct", token);
}
void Reply::direct_text(const std::string& token, const std::string& kept) {
    send(true, "directText", token, kept);
}
void Reply::same_text(const std::string& kept) {
    send(true, "sameText", kept);
}
void Reply::error(const std::string& message) {
    send(false, "error", message);
}

void Reply::send(bool ok, const char* key, const std::string& text, const std::string& kept) {
    if (!reply_) return;  // answered already: a call gets exactly one answer
    JSCValue* obj = jsc_value_new_object(context_, nullptr, nullptr);
    JSCValue* ok_value = jsc_value_new_boolean(context_, ok);
    // Borrows the text's memory without copying, and carries its length, so the value does not
    // depend on a terminating NUL.
    GBytes* text_bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* text_value = jsc_value_new_string_from_bytes(context_, text_bytes);
    g_bytes_unref(text_bytes);
    jsc_value_object_set_property(obj, "ok", ok_value);
    jsc_value_object_set_property(obj, key, text_value);
    if (!kept.empty()) {
        JSCValue* kept_value = jsc_value_new_string(context_, kept.c_str());
        jsc_value_object_set_property(obj, "kept", kept_value);
        g_object_unref(kept_value);
    }
    webkit_script_message_reply_return_value(reply_, obj);
    g_object_unref(text_value);
    g_object_unref(ok_value);
    g_object_unref(obj);
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
}

}  // namespace tl::host::gtk
