// Writes a parsed document tree as the HTML fragment the reader page expects.
#pragma once

#include <cmark-gfm.h>

#include <string>

namespace tl::render {

// Appends the fragment for root to out. Raw HTML in the tree is written as
// escaped text and unsafe link and image destinations as empty attributes.
void write_html(cmark_node* root, std::string& out);

}  // namespace tl::render
