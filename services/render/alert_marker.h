// Alert blocks: a block quote whose first line is "[!NOTE]", "[!TIP]",
// "[!IMPORTANT]", "[!WARNING]" or "[!CAUTION]" is written as a callout.
#pragma once

#include <cmark-gfm.h>

#include <string_view>

namespace tl::render {

// When quote's first line is exactly an alert marker, frees that line's nodes
// (the marker and its line break; a paragraph left empty stays, childless) and
// answers the kind in lower case ("note", …). Otherwise answers an empty view
// and leaves the tree as it is. Only nodes inside quote's first child are
// freed, so a tree iterator that has just entered quote stays valid.
std::string_view take_alert_marker(cmark_node* quote);

// Whether what paragraph holds before its last child settles whether its
// first line is a marker: the line ends there, or it cannot be one. Until
// then take_alert_marker could free the last child of a paragraph still read.
bool alert_marker_settled(cmark_node* paragraph);

}  // namespace tl::render
