#include "services/render/render_md.h"

#include "services/render/front_matter.h"
#include "services/render/html_writer.h"
#include "services/render/parser_config.h"

namespace tl::render {

std::string render_md(std::string_view text) {
    if (text.empty()) return {};
    // The text goes to the parser as written: its hostile-input bounds live
    // in the parser (third_party/cmark-gfm/patches) and in the table guard,
    // where they see the document's structure and cannot alter code.
    std::string html;
    html.reserve(text.size() * 2);
    // Front matter is shown as a table of its keys, and the Markdown after it
    // renders as a document of its own.
    if (const FrontMatter front = split_front_matter(text); front.found) {
        write_front_matter(front.yaml, html);
        text = front.body;
        if (text.empty()) return html;
    }
    write_html_of(text, html);
    return html;
}

}  // namespace tl::render
