// cmark-gfm's own extensions (table, strikethrough, task lists), which our
// rows wrap instead of reimplementing.
#pragma once

#include <cmark-gfm-extension_api.h>

namespace tl::render::ext {

// The bundled extension of that name; throws std::logic_error when the
// library does not have it.
cmark_syntax_extension* core_extension(const char* name);

}  // namespace tl::render::ext
