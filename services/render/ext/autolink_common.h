// Pieces both autolink extensions share: where a bare link ends, and the
// link node they insert.
#pragma once

#include <cmark-gfm.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tl::render::ext {

inline bool is_ascii_alpha(std::uint8_t c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_ascii_alnum(std::uint8_t c) {
    return is_ascii_alpha(c) || (c >= '0' && c <= '9');
}

inline std::string_view bytes_view(const std::uint8_t* p, std::size_t n) {
    return {reinterpret_cast<const char*>(p), n};
}

// Where a link that could run to `end` really ends: before a "<", without
// trailing punctuation, without a trailing entity-like "&name;", and without
// closing parentheses that have no opening partner inside the link. Linear in
// `end`.
std::size_t trim_link_end(const std::uint8_t* p, std::size_t end);

// A link node to url whose text is text.
cmark_node* make_link(const std::string& url, std::string_view text);

}  // namespace tl::render::ext
