/*
 * Parses Markdown with cmark-gfm and returns the library's own HTML for it. The dialect picks the
 * options and the extensions attached before the text is fed in. The parser stays alive past the
 * parse because the renderer needs its extension list to write their nodes.
 */
#include "services/render/reference_render.h"

#include "services/render/cmark_handles.h"
#include "services/render/parser_config.h"

#include <cmark-gfm-core-extensions.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace tl::render {

std::string render_with_cmark_gfm(std::string_view text, ReferenceDialect dialect) {
    static std::once_flag once;
    // The lookup by name below finds an extension only once it is registered.
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });

    const bool gfm = dialect == ReferenceDialect::Gfm;
    const int options = CMARK_OPT_UNSAFE | (gfm ? CMARK_OPT_FOOTNOTES : 0);
    ParserPtr parser(cmark_parser_new(options));
    if (gfm) {
        for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
            cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(name));
        }
    }
    cmark_parser_feed(parser.get(), text.data(), text.size());
    const NodePtr document(cmark_parser_finish(parser.get()));
    // cmark hands over a malloc'd C string, hence free.
    std::unique_ptr<char, decltype(&std::free)> html(
        cmark_render_html(document.get(), options, cmark_parser_get_syntax_extensions(parser.get())),
        &std::free);
    return html ? std::string(html.get()) : std::string();
}

}  // namespace tl::render
