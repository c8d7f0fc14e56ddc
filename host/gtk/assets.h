// The reader page's assets, compiled into the executable as one resource
// bundle, and the program's own origin that serves them.
#pragma once

#include <string>
#include <string_view>

#include "host/gtk/compat.h"

namespace tl::host::gtk {

inline constexpr std::string_view kOrigin = "tallowen://app/";
inline constexpr const char* kScheme = "tallowen";
inline constexpr const char* kPageUrl = "tallowen://app/index.html";
// The same page, asked to report its start-up milestones.
inline constexpr const char* kTimelinePageUrl = "tallowen://app/index.html?timeline";

// True for a URI on the program's own origin.
bool is_own_origin(const char* uri);

// Makes the embedded bundle available to load_asset(). Idempotent.
void register_embedded_assets();

// The bytes of the asset at a page-relative path ("index.html", "js/main.js"),
// or null when there is none. A path with "." or ".." segments is refused.
// TALLOWEN_PAGE_DIR, when set, serves the page from that folder instead, so
// the page can be worked on without rebuilding the program.
GBytes* load_asset(std::string_view path);

// The bridge script, with its per-window key filled in.
std::string bridge_script(std::string_view key, bool standby);

// The Content-Type for an asset path, from its extension.
const char* mime_type_for(std::string_view path);

}  // namespace tl::host::gtk
