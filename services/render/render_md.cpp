#include "services/render/render_md.h"

#include "services/render/html_writer.h"
#include "services/render/parser_config.h"

namespace tl::render {

std::string render_md(std::string_view text) {
    if (text.empty()) return {};
    // The text goes to the parser as written: its hostile-input bounds live
    // in the parser (third_party/cmark-gfm/patches) and in the table guard,
    // where they see the document's structure and cannot alter code.
    const NodePtr document = parse_markdown(text);
    std::string html;
    html.reserve(text.size() * 2);
    write_html(document.get(), html);
    return html;
}

}  // namespace tl::render
