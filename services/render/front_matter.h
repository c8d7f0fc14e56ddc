// YAML front matter: a block that opens the file with a "---" line and closes
// with a "---" or "..." line, as static-site generators, documentation tools
// and agent skill files write it. It is shown as a small table of its top-level
// keys and values, never as Markdown (docs/rendered-html.md).
#pragma once

#include <string>
#include <string_view>

namespace tl::render {

struct FrontMatter {
    bool found = false;
    std::string_view yaml;  // the lines between the delimiters
    std::string_view body;  // the Markdown after the closing line
};

// Only a block at the very start whose first meaningful line is a "key:" line
// counts, so a document that opens with a rule and a setext heading renders
// as CommonMark says.
FrontMatter split_front_matter(std::string_view text);

// Appends the table for the block's keys and values.
void write_front_matter(std::string_view yaml, std::string& out);

}  // namespace tl::render
