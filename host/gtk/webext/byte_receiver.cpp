// Runs inside the web process. Large command answers (a document's bytes)
// arrive here as a memory file passed with a user message, and the page takes
// them as a Uint8Array filled by one read of that file: no encoding, no trip
// through the page's networking, which is what limits the scheme route to tens
// of MB/s. (The array cannot wrap a mapping of the file: the engine keeps
// typed array memory inside its own cage. And one read costs less than
// faulting in a mapping page by page.)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>

#include <webkit2/webkit-web-extension.h>

namespace {

constexpr char kMessage[] = "tl-bytes";
constexpr char kTakeName[] = "__tlTakeBytes";
constexpr char kOwnOrigin[] = "tallowen://app/";
// Answers the page never took (it navigated away, or the call was dropped)
// are released once this many newer ones have arrived. The page reads six
// images at a time, besides a document and its render.
constexpr std::size_t kMaxPending = 12;

struct Pending {
    std::string token;
    int fd = -1;
    std::size_t size = 0;
};

std::deque<Pending> pending;

// Fills out from the start of the file; false on a short or failed read.
bool read_all(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

gboolean on_user_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), kMessage) != 0) return FALSE;
    GVariant* params = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)")) || !fds ||
        g_unix_fd_list_get_length(fds) != 1)
        return TRUE;
    const char* token = nullptr;
    g_variant_get(params, "(&s)", &token);
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // our own duplicate
    if (fd < 0) return TRUE;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0) {
        close(fd);
        return TRUE;  // the page's take finds nothing and reports the call failed
    }
    pending.push_back({token, fd, static_cast<std::size_t>(st.st_size)});
    while (pending.size() > kMaxPending) {
        close(pending.front().fd);
        pending.pop_front();
    }
    return TRUE;
}

// __tlTakeBytes(token): the answer as a Uint8Array once, then null.
JSCValue* take_bytes(const char* token, JSCContext* context) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!token || it->token != token) continue;
        const Pending taken = *it;
        pending.erase(it);
        JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, taken.size);
        gsize length = 0;
        auto* data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &length));
        const bool filled =
            taken.size == 0 || (data && length == taken.size && read_all(taken.fd, data, taken.size));
        close(taken.fd);
        if (filled) return array;
        g_object_unref(array);
        return jsc_value_new_null(context);
    }
    return jsc_value_new_null(context);
}

JSCValue* take_bytes_callback(GPtrArray* args, gpointer) {
    JSCContext* context = jsc_context_get_current();
    if (!args || args->len != 1) return jsc_value_new_null(context);
    auto* arg = static_cast<JSCValue*>(g_ptr_array_index(args, 0));
    if (!jsc_value_is_string(arg)) return jsc_value_new_null(context);
    gchar* token = jsc_value_to_string(arg);
    JSCValue* result = take_bytes(token, context);
    g_free(token);
    return result;
}

// Offered only to the program's own page in the top frame; the bridge script
// takes it and removes it from the window before any other script runs.
void on_window_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    const char* uri = webkit_frame_get_uri(frame);
    if (!webkit_frame_is_main_frame(frame) || !uri || !g_str_has_prefix(uri, kOwnOrigin)) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* fn = jsc_value_new_function_variadic(context, kTakeName, G_CALLBACK(take_bytes_callback),
                                                   nullptr, nullptr, JSC_TYPE_VALUE);
    JSCValue* global = jsc_context_get_global_object(context);
    jsc_value_object_define_property_data(global, kTakeName, JSC_VALUE_PROPERTY_CONFIGURABLE, fn);
    g_object_unref(global);
    g_object_unref(fn);
    g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_cleared), nullptr);
}
