// Writes a parsed document tree as the HTML fragment the reader page expects.
#pragma once

#include "services/render/parser_config.h"

#include <cmark-gfm.h>

#include <string>

namespace tl::render {

// Appends the fragment for root to out. Raw HTML in the tree is written as
// escaped text and unsafe link and image destinations as empty attributes.
void write_html(cmark_node* root, std::string& out);

// The same for the document of parse, read and freed a block at a time: the
// parse's document is consumed.
void write_html(BlockByBlockParse& parse, std::string& out);

}  // namespace tl::render
