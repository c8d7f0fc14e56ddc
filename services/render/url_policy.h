// Which link and image destinations the fragment may carry.
#pragma once

#include <string_view>

namespace tl::render {

// True for destinations a browser would execute or that reach outside the
// page: javascript:, vbscript:, file: and data: other than the raster image
// types, in any letter case. Leading blanks and control characters, and tabs
// and line breaks inside the scheme, are ignored the way a browser's URL
// parser ignores them.
bool is_unsafe_url(std::string_view url);

}  // namespace tl::render
