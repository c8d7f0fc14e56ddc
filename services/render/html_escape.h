// Escaping for text and attribute values written into the HTML fragment.
#pragma once

#include <string>
#include <string_view>

namespace tl::render {

// Appends text with "&", "<", ">" and the double quote replaced by entities,
// which is enough for both element content and double-quoted attributes.
void append_escaped(std::string& out, std::string_view text);

// Appends a URL for an href or src attribute: bytes a URL may carry stay as
// written (existing %XX escapes included), everything else is percent-encoded,
// and "&" and "'" become entities.
void append_url(std::string& out, std::string_view url);

}  // namespace tl::render
