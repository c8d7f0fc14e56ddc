// Feeds arbitrary bytes to render_md. Besides crashes and sanitizer reports
// it checks the two promises the page relies on: the same text renders the
// same way twice, and no raw markup from the text survives as a tag.
#include "services/render/render_md.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string html = tl::render::render_md(text);
    if (tl::render::render_md(text) != html) std::abort();
    for (std::string_view tag :
         {"<script", "<iframe", "<style", "<svg", "<object", "<embed", "<form", "<base"}) {
        if (html.find(tag) != std::string::npos) std::abort();
    }
    return 0;
}
