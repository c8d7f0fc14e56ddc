// Strikethrough (cmark-gfm's extension): text between tildes, "~~gone~~".
#include "services/render/ext/core_extension.h"
#include "services/render/ext/extension_row.h"
#include "services/render/node_kinds.h"

#include <cmark-gfm/node.h>

namespace tl::render::ext {
namespace {

cmark_syntax_extension* create() {
    return core_extension("strikethrough");
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    if (node->type != CMARK_NODE_STRIKETHROUGH) return false;
    // Children are written between the entering and leaving calls, so each call puts out one tag
    // of the pair.
    out.put(entering ? "<del>" : "</del>");
    return true;
}

}  // namespace

// No text test: tildes are matched while inlines are read, with no tree walk to skip.
extern const ExtensionRow strikethrough{create, nullptr, write_node, nullptr, nullptr};

}  // namespace tl::render::ext
