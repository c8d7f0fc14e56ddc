// Node types that cmark-gfm's extensions and ours add at registration time.
// They are plain integers assigned once, so the writer can switch on them.
#pragma once

#include <cmark-gfm.h>

// Defined by the bundled extensions library; its headers do not declare them.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace tl::render {

struct NodeKinds {
    cmark_node_type superscript;
    cmark_node_type description_list;
    cmark_node_type description_term;
    cmark_node_type description_details;
    // Task list items are ordinary items that carry this extension.
    const cmark_syntax_extension* tasklist;
};

// Valid after parser_config's registration has run (make_parser does it).
const NodeKinds& node_kinds();

}  // namespace tl::render
