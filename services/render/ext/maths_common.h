// Pieces the inline formulas (maths.cpp) and the display blocks
// (maths_block.cpp) share: how a delimiter is escaped and how a formula is
// written.
#pragma once

#include "services/render/html_out.h"

#include <cmark-gfm-extension_api.h>

#include <string_view>

namespace tl::render::ext {

// Whether an odd run of backslashes, counted back to `from`, stands right
// before `at`.
inline bool escaped(const unsigned char* s, bufsize_t from, bufsize_t at) {
    bufsize_t run = 0;
    while (at - run > from && s[at - run - 1] == '\\') ++run;
    return run % 2 == 1;
}

// A formula is a leaf: nothing goes inside its node.
inline int holds_nothing(cmark_syntax_extension*, cmark_node*, cmark_node_type) {
    return 0;
}

// A formula as the page finds it: its source, delimiters included, escaped
// for HTML only.
inline void write_formula(HtmlOut& out, bool display, std::string_view source) {
    out.put(display ? "<span class=\"math-display\">" : "<span class=\"math-inline\">");
    out.text(source);
    out.put("</span>");
}

}  // namespace tl::render::ext
