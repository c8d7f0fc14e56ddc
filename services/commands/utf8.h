// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
// NUL is valid.
#pragma once

#include <cstddef>
#include <string_view>

namespace tl::commands {

bool is_valid_utf8(std::string_view text);

// The length of the well-formed sequence that starts text, or 0 when text
// is empty or does not start with one.
std::size_t utf8_sequence_length(std::string_view text);

}  // namespace tl::commands
