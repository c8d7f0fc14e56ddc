// Task lists (cmark-gfm's extension): a list item that starts with "[ ]" or
// "[x]" shows a checkbox the reader cannot tick.
#include "services/render/ext/core_extension.h"
#include "services/render/ext/extension_row.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/node.h>

namespace tl::render::ext {
namespace {

cmark_syntax_extension* create() {
    return core_extension("tasklist");
}

// Task list items are ordinary items that carry the extension.
bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    if (node->type != CMARK_NODE_ITEM) return false;
    if (!entering) {
        out.put("</li>\n");
        return true;
    }
    out.cr();
    out.put("<li>");
    out.put(cmark_gfm_extensions_get_tasklist_item_checked(node)
                ? "<input type=\"checkbox\" checked=\"\" disabled=\"\" /> "
                : "<input type=\"checkbox\" disabled=\"\" /> ");
    return true;
}

}  // namespace

extern const ExtensionRow tasklist{create, nullptr, write_node, nullptr, nullptr};

}  // namespace tl::render::ext
