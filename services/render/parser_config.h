// The one parser configuration: CommonMark with footnotes, cmark-gfm's table,
// strikethrough and task list extensions, and our autolink, superscript and
// description list extensions.
#pragma once

#include "services/render/cmark_handles.h"

#include <string_view>

namespace tl::render {

// Options the parse runs with; the writer has no options of its own.
int parser_options();

// Parses text into a document tree. Extensions are registered on first use.
NodePtr parse_markdown(std::string_view text);

}  // namespace tl::render
