// cmark-gfm's own HTML renderer, kept beside ours as a yardstick: the
// conformance test asks it where the pinned library itself departs from the
// CommonMark examples, and the benchmark times it against render_md.
#pragma once

#include <string>
#include <string_view>

namespace tl::render {

enum class ReferenceDialect {
    CommonMark,  // no extensions, raw HTML passed through
    Gfm,         // table, strikethrough, autolink, tasklist and footnotes
};

std::string render_with_cmark_gfm(std::string_view text, ReferenceDialect dialect);

}  // namespace tl::render
