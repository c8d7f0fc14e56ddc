// The one parser configuration: CommonMark with footnotes, cmark-gfm's table,
// strikethrough and task list extensions, and our autolink, superscript and
// description list extensions.
#pragma once

#include "services/render/cmark_handles.h"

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

// Parses text into a document tree. Extensions are registered on first use.
NodePtr parse_markdown(std::string_view text);

}  // namespace tl::render
