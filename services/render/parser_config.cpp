#include "services/render/parser_config.h"

#include "services/render/ext_autolink.h"
#include "services/render/ext_description_list.h"
#include "services/render/ext_superscript.h"
#include "services/render/node_kinds.h"
#include "services/render/table_guard.h"

#include <cmark-gfm-core-extensions.h>

#include <array>
#include <stdexcept>

namespace tl::render {
namespace {

NodeKinds g_kinds{};
// In attach order. Autolink runs its pass before description lists, which
// then see consolidated text.
std::array<cmark_syntax_extension*, 6> g_extensions{};

cmark_syntax_extension* require_core(const char* name) {
    cmark_syntax_extension* ext = cmark_find_syntax_extension(name);
    if (!ext) throw std::logic_error(std::string("cmark-gfm extension missing: ") + name);
    return ext;
}

void register_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        cmark_gfm_core_extensions_ensure_registered();
        cmark_syntax_extension* table = require_core("table");
        guard_table_extension(table);
        g_extensions = {table,
                        require_core("strikethrough"),
                        require_core("tasklist"),
                        create_autolink_extension(),
                        create_superscript_extension(&g_kinds.superscript),
                        create_description_list_extension(g_kinds)};
        g_kinds.tasklist = g_extensions[2];
    });
}

}  // namespace

std::mutex& parse_mutex() {
    static std::mutex mutex;
    return mutex;
}

const NodeKinds& node_kinds() {
    register_once();
    return g_kinds;
}

int parser_options() { return CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8; }

NodePtr parse_markdown(std::string_view text) {
    register_once();
    std::lock_guard<std::mutex> lock(parse_mutex());
    TableBudgetScope budget(text.size());
    ParserPtr parser(cmark_parser_new(parser_options()));
    for (cmark_syntax_extension* ext : g_extensions) cmark_parser_attach_syntax_extension(parser.get(), ext);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return NodePtr(cmark_parser_finish(parser.get()));
}

}  // namespace tl::render
