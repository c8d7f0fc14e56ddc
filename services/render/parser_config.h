// The one parser configuration: CommonMark with footnotes and the syntax
// extensions listed in ext/rows.cpp.
#pragma once

#include "services/render/cmark_handles.h"
#include "services/render/html_out.h"

#include <mutex>
#include <string_view>

namespace tl::render {

// Options the parse runs with; the writer has no options of its own.
int parser_options();

// cmark_parser_finish adds the extensions' special characters to a
// process-wide table and removes them again when it is done, so two parses
// at once would see each other's removal. Every parse in the process holds
// this lock; writing the HTML needs none.
std::mutex& parse_mutex();

// Parses text into a document tree. The extensions are made on first use.
NodePtr parse_markdown(std::string_view text);

// Writes a node that carries one of the extensions through that extension's
// row; false when the node is the core writer's to write.
bool write_extension_node(HtmlOut& out, cmark_node* node, bool entering);

}  // namespace tl::render
