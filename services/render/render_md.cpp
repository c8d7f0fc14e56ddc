#include "services/render/render_md.h"

#include "services/render/bracket_guard.h"
#include "services/render/html_writer.h"
#include "services/render/parser_config.h"

namespace tl::render {

std::string render_md(std::string_view text) {
    if (text.empty()) return {};
    std::string guarded;
    const NodePtr document = parse_markdown(guard_brackets(text, guarded));
    std::string html;
    html.reserve(text.size() + text.size() / 4);
    write_html(document.get(), html);
    return html;
}

}  // namespace tl::render
