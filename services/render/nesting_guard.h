// Bounds how deeply one line can nest block quotes and list items.
//
// Each marker at the start of a line (">", "- ", "1. ") opens a container, so
// a single line of markers builds a tree as deep as the line is long, and
// browsers flatten such trees anyway. Past kMaxNesting markers on one line the
// next marker is escaped, which makes the rest of the line text.
#pragma once

#include <string>
#include <string_view>

namespace tl::render {

inline constexpr int kMaxNesting = 128;

// Returns text itself when no line goes past the bound, else a guarded copy
// held in storage.
std::string_view guard_nesting(std::string_view text, std::string& storage);

}  // namespace tl::render
