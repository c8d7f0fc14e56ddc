#include "host/gtk/scheme.h"

#include <string_view>

#include "host/gtk/assets.h"
#include "host/gtk/guard.h"
#include "host/gtk/random_token.h"
#include "host/gtk/trace.h"

namespace tl::host::gtk {
namespace {

constexpr std::string_view kBytesPrefix = "__bytes/";
constexpr auto kStaleAfter = std::chrono::minutes(2);

// The page's second line of defence, should escaping ever let markup through:
// only its own scripts run (none inline, no eval), nothing is fetched from
// anywhere but its own origin (connect-src for the byte answers the bridge
// fetches), images are its own or the data: URLs of images read beside the
// document, and no plugin, frame, form target or <base> can be used. Inline
// styles stay allowed: the typesetter writes style attributes and the diagram
// library puts a <style> into each drawing. src/index.html carries the same
// text in a <meta> for the page run outside the program.
constexpr const char* kContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-src 'none'";

void fail(WebKitURISchemeRequest* request, const std::string& why) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", why.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void respond(WebKitURISchemeRequest* request, GBytes* body, const char* mime, bool no_store) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_content_type(response, mime);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // On every response, so whatever the page becomes, it runs under the policy.
    soup_message_headers_append(headers, "Content-Security-Policy", kContentPolicy);
    if (no_store) soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// The bytes stay in their shared vector; the stream reads them in place.
GBytes* wrap(std::shared_ptr<const commands::Bytes> bytes) {
    auto* keep = new std::shared_ptr<const commands::Bytes>(std::move(bytes));
    return g_bytes_new_with_free_func(
        (*keep)->data(), (*keep)->size(),
        [](gpointer p) { delete static_cast<std::shared_ptr<const commands::Bytes>*>(p); }, keep);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    guarded("scheme", [&] {
        auto& store = *static_cast<ByteStore*>(data);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        if (!is_own_origin(uri)) return fail(request, "not the program's origin");
        // The path as the page wrote it; percent escapes decoded once.
        gchar* decoded = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
        if (!decoded) return fail(request, "malformed path");
        std::string path(decoded + (decoded[0] == '/' ? 1 : 0));
        g_free(decoded);
        if (path.empty()) path = "index.html";

        if (path.starts_with(kBytesPrefix)) {
            auto bytes = store.take(path.substr(kBytesPrefix.size()));
            if (!bytes) return fail(request, "no such byte answer");
            GBytes* body = wrap(std::move(bytes));
            respond(request, body, "application/octet-stream", true);
            g_bytes_unref(body);
            return;
        }
        if (tracing()) trace(("served " + path).c_str());
        GBytes* body = load_asset(path);
        if (!body) return fail(request, "no such asset: " + path);
        respond(request, body, mime_type_for(path), false);
        g_bytes_unref(body);
    });
}

}  // namespace

std::string ByteStore::put(std::shared_ptr<const commands::Bytes> bytes) {
    drop_stale();
    const std::string token = random_token();
    entries_[token] = {std::move(bytes), std::chrono::steady_clock::now()};
    return std::string(kOrigin) + std::string(kBytesPrefix) + token;
}

std::shared_ptr<const commands::Bytes> ByteStore::take(const std::string& token) {
    auto it = entries_.find(token);
    if (it == entries_.end()) return nullptr;
    auto bytes = std::move(it->second.bytes);
    entries_.erase(it);
    return bytes;
}

void ByteStore::drop_stale() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(entries_, [&](const auto& kv) { return now - kv.second.parked > kStaleAfter; });
}

void register_app_scheme(WebKitWebContext* context, ByteStore& store) {
    webkit_web_context_register_uri_scheme(context, kScheme, on_request, &store, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace tl::host::gtk
