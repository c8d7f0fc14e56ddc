// Markdown to an HTML fragment, the one rendering entry point of the backend.
#pragma once

#include <string>
#include <string_view>

namespace tl::render {

// Renders Markdown text to an HTML fragment. Never fails: every input gives
// HTML, raw HTML in the text is escaped, unsafe URLs are dropped. Pure and
// safe to call from several threads at once.
std::string render_md(std::string_view text);

}  // namespace tl::render
