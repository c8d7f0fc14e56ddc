// Superscript: text between single carets, "2^10^", becomes a superscript
// node when it holds no space and no dollar sign. "[^" is left alone: it
// starts a footnote reference.
#pragma once

#include <cmark-gfm-extension_api.h>

namespace tl::render {

// Creates the extension and stores the node type it adds in *node_type.
cmark_syntax_extension* create_superscript_extension(cmark_node_type* node_type);

}  // namespace tl::render
