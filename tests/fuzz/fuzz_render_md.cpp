// Feeds arbitrary bytes to render_md. Besides crashes and sanitizer reports
// it checks the promises the page relies on: the same text renders the same
// way twice, no raw markup from the text survives as a tag, and the document
// written a block at a time is the one the whole parsed tree gives.
#include "services/render/front_matter.h"
#include "services/render/html_writer.h"
#include "services/render/parser_config.h"
#include "services/render/render_md.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string whole_tree_html(std::string_view text) {
    std::string html;
    const tl::render::NodePtr document = tl::render::parse_markdown(text);
    tl::render::write_html(document.get(), html);
    return html;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string html = tl::render::render_md(text);
    if (tl::render::render_md(text) != html) std::abort();
    for (std::string_view tag :
         {"<script", "<iframe", "<style", "<svg", "<object", "<embed", "<form", "<base"}) {
        if (html.find(tag) != std::string::npos) std::abort();
    }
    if (!text.empty() && !tl::render::split_front_matter(text).found && whole_tree_html(text) != html)
        std::abort();
    return 0;
}
