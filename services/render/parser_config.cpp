#include "services/render/parser_config.h"

#include "services/render/ext_autolink.h"
#include "services/render/ext_description_list.h"
#include "services/render/ext_email_autolink.h"
#include "services/render/ext_superscript.h"
#include "services/render/node_kinds.h"
#include "services/render/table_guard.h"

#include <cmark-gfm-core-extensions.h>

#include <array>
#include <stdexcept>

namespace tl::render {
namespace {

NodeKinds g_kinds{};
// Always attached.
std::array<cmark_syntax_extension*, 5> g_extensions{};
// Passes over the whole finished tree, attached only when the text holds
// what they look for, so ordinary documents skip a walk they cannot use.
// The e-mail pass runs first; description lists then see its merged text.
cmark_syntax_extension* g_email_autolink = nullptr;
cmark_syntax_extension* g_description_list = nullptr;

bool may_hold_email(std::string_view text) { return text.find('@') != std::string_view::npos; }
// A ":" that only blanks or quote markers precede on its line.
bool may_hold_description_list(std::string_view text) {
    for (std::size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1)) {
        std::size_t i = at;
        while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '>')) --i;
        if (i == 0 || text[i - 1] == '\n') return true;
    }
    return false;
}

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
                        create_superscript_extension(&g_kinds.superscript)};
        g_email_autolink = create_email_autolink_extension();
        g_description_list = create_description_list_extension(g_kinds);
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
    if (may_hold_email(text)) cmark_parser_attach_syntax_extension(parser.get(), g_email_autolink);
    if (may_hold_description_list(text)) cmark_parser_attach_syntax_extension(parser.get(), g_description_list);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return NodePtr(cmark_parser_finish(parser.get()));
}

}  // namespace tl::render
