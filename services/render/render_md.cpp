#include "services/render/render_md.h"

#include "services/render/bracket_guard.h"
#include "services/render/html_writer.h"
#include "services/render/nesting_guard.h"
#include "services/render/parser_config.h"

namespace tl::render {

std::string render_md(std::string_view text) {
    if (text.empty()) return {};
    // Each guard returns its input untouched unless the text is pathological.
    std::string nesting_storage, bracket_storage;
    const std::string_view guarded = guard_brackets(guard_nesting(text, nesting_storage), bracket_storage);
    const NodePtr document = parse_markdown(guarded);
    std::string html;
    html.reserve(text.size() * 2);
    write_html(document.get(), html);
    return html;
}

}  // namespace tl::render
