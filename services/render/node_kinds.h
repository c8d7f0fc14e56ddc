// The node types of cmark-gfm's bundled table and strikethrough extensions.
// The extensions library assigns them when it registers its extensions and
// defines them as globals, but its headers do not declare them.
#pragma once

#include <cmark-gfm.h>

extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}
