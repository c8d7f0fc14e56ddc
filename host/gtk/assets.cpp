/*
 * Turns page-relative paths into bytes and content types, and prepares the script that connects
 * the page to the host. register_embedded_assets() has to run before anything is read from the
 * bundle, because lookups go through GLib's process-wide resource registry. load_asset() checks
 * the path first, then reads from either the override folder or the bundle. Byte results are
 * references the caller must release.
 */
#include "host/gtk/assets.h"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <utility>

// The resource bundle, placed in the executable by the page_assets.S that
// host/CMakeLists.txt generates.
extern "C" const unsigned char tl_page_assets_begin[];
extern "C" const unsigned char tl_page_assets_end[];

namespace tl::host::gtk {
namespace {

constexpr const char* kResourceRoot = "/md/tallowen/app/";

bool safe_relative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // The bound is inclusive so that a trailing slash is caught: for "js/" start reaches 3, the
    // size, and the empty last segment is refused. For "js" start becomes 3, past the size of 2,
    // and the loop ends.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (seg.find('\\') != std::string_view::npos || seg.find('\0') != std::string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

GBytes* load_from_folder(const char* folder, std::string_view path) {
    gchar* file = g_build_filename(folder, std::string(path).c_str(), nullptr);
    gchar* data = nullptr;
    gsize len = 0;
    GBytes* out = nullptr;
    // On success the buffer passes to the GBytes, which frees it later; a folder, a missing file
    // or a failed read gives null.
    if (g_file_test(file, G_FILE_TEST_IS_REGULAR) && g_file_get_contents(file, &data, &len, nullptr))
        out = g_bytes_new_take(data, len);
    g_free(file);
    return out;
}

}  // namespace

bool is_own_origin(const char* uri) {
    return uri && std::string_view(uri).starts_with(kOrigin);
}

void register_embedded_assets() {
    static bool done = false;
    if (done) return;
    done = true;
    const auto size = static_cast<gsize>(tl_page_assets_end - tl_page_assets_begin);
    // Nothing is copied: the bytes stay in the executable's image, which outlives every reference.
    GBytes* bytes = g_bytes_new_static(tl_page_assets_begin, size);
    GError* error = nullptr;
    GResource* res = g_resource_new_from_data(bytes, &error);
    g_bytes_unref(bytes);
    if (!res) {
        std::string msg = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("embedded page assets unreadable: " + msg);
    }
    g_resources_register(res);
    // The registry holds its own reference, so the bundle stays available.
    g_resource_unref(res);
}

GBytes* load_asset(std::string_view path) {
    if (!safe_relative(path)) return nullptr;
    // An empty variable counts as unset. A file missing from the folder gives null, with no
    // fallback to the bundle.
    if (const char* folder = std::getenv("TALLOWEN_PAGE_DIR"); folder && *folder)
        return load_from_folder(folder, path);
    std::string name = std::string(kResourceRoot) + std::string(path);
    return g_resources_lookup_data(name.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

std::string bridge_script(std::string_view key, bool standby) {
    GBytes* bytes =
        g_resources_lookup_data("/md/tallowen/host/bridge.js", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) throw std::runtime_error("bridge script missing from the embedded assets");
    gsize len = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &len));
    std::string text(data, len);
    g_bytes_unref(bytes);
    // Replaces the first occurrence only, so each placeholder should stand once in the script.
    const auto fill = [&text](std::string_view placeholder, std::string_view value) {
        auto at = text.find(placeholder);
        if (at == std::string::npos)
            throw std::runtime_error("bridge script has no " + std::string(placeholder) + " placeholder");
        text.replace(at, placeholder.size(), value);
    };
    fill("@BRIDGE_KEY@", key);
    fill("@STANDBY@", standby ? "yes" : "no");
    return text;
}

const char* mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 16> kTypes{{
        {".html", "text/html"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".txt", "text/plain"},
    }};
    // Matching is case-sensitive: "a.PNG" gets the fallback type.
    for (const auto& [ext, type] : kTypes)
        if (path.ends_with(ext)) return type;
    return "application/octet-stream";
}

}  // namespace tl::host::gtk
