// Bounds how many link and image openers can be pending at once.
//
// cmark-gfm walks every pending "[" and "![" each time it closes a link, so
// text that keeps openers pending ("![[]()" repeated) costs openers x links.
// Ordinary paragraphs never hold more than a few unclosed brackets; past
// kMaxOpenBrackets in one blank-line-separated region, further "[" are
// escaped so they stay text.
#pragma once

#include <string>
#include <string_view>

namespace tl::render {

inline constexpr int kMaxOpenBrackets = 128;

// Returns text itself when no region goes past the bound, else a guarded
// copy held in storage.
std::string_view guard_brackets(std::string_view text, std::string& storage);

}  // namespace tl::render
