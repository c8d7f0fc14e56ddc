// Description lists: a paragraph whose second line starts with ": " becomes a
// list, its first line the term and each ": " line a description:
//
//     Term
//     : first description
//     : second description
#pragma once

#include <cmark-gfm-extension_api.h>

namespace tl::render {

struct NodeKinds;

// Creates the extension (a pass over the finished tree) and stores the node
// types it adds in kinds.
cmark_syntax_extension* create_description_list_extension(NodeKinds& kinds);

}  // namespace tl::render
