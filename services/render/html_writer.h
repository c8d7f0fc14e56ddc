// Writes a parsed document tree as the HTML fragment the reader page expects.
#pragma once

#include "services/render/parser_config.h"

#include <cmark-gfm.h>

#include <string>
#include <string_view>

namespace tl::render {

// Appends the fragment for root to out. Raw HTML in the tree is written as
// escaped text and unsafe link and image destinations as empty attributes.
void write_html(cmark_node* root, std::string& out);

// Parses text and appends its fragment to out, the one write_html gives for
// parse_markdown(text), reading each block's inlines as it is written and
// freeing the block once written; where nothing later in the text can change
// how a block reads, blocks are written while the text is still being read.
void write_html_of(std::string_view text, std::string& out);

}  // namespace tl::render
