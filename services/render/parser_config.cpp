/*
 * Makes the extensions once, parses text with them and later leads a tree's extension nodes back
 * to their writers. The shared list pairs an extension with its row: parse_markdown reads the row
 * to decide whether to attach it, and write_extension_node searches by the pointer a node carries.
 * Parses run one at a time under the mutex.
 */
#include "services/render/parser_config.h"

#include "services/render/ext/extension_row.h"
#include "services/render/table_guard.h"

#include <stdexcept>
#include <vector>

namespace tl::render {
namespace {

struct Made {
    cmark_syntax_extension* extension;
    const ext::ExtensionRow* row;
};

// Every row's extension, made once, in the rows' order. Never destroyed: the
// extensions stay in use until the process ends, and a leak checker at exit
// must still find them.
const std::vector<Made>& made_extensions() {
    static const std::vector<Made>& made = *[] {
        auto* all_extensions = new std::vector<Made>;
        std::vector<Made>& all = *all_extensions;
        for (const ext::ExtensionRow* row : ext::extension_rows()) {
            cmark_syntax_extension* extension = row->create();
            if (!extension) throw std::logic_error("a syntax extension could not be created");
            // write_extension_node finds a row by this pointer and stops at the first match, so a
            // second row with the same one would never be asked.
            for (const Made& earlier : all) {
                if (earlier.extension == extension)
                    throw std::logic_error("a syntax extension is listed twice");
            }
            all.push_back({extension, row});
        }
        return all_extensions;
    }();
    return made;
}

}  // namespace

std::mutex& parse_mutex() {
    static std::mutex mutex;
    return mutex;
}

int parser_options() {
    return CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;
}

NodePtr parse_markdown(std::string_view text) {
    const std::vector<Made>& extensions = made_extensions();
    // Declared before the budget and the parser, so it is released after both are gone.
    std::lock_guard<std::mutex> lock(parse_mutex());
    TableBudgetScope budget(text.size());
    ParserPtr parser(cmark_parser_new(parser_options()));
    for (const Made& m : extensions) {
        if (!m.row->may_apply_to_text || m.row->may_apply_to_text(text)) {
            cmark_parser_attach_syntax_extension(parser.get(), m.extension);
        }
    }
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return NodePtr(cmark_parser_finish(parser.get()));
}

bool write_extension_node(HtmlOut& out, cmark_node* node, bool entering) {
    const cmark_syntax_extension* extension = cmark_node_get_syntax_extension(node);
    if (!extension) return false;
    for (const Made& m : made_extensions()) {
        // False also when the row has no writer or its writer declines; the core writer then takes
        // the node.
        if (m.extension == extension) return m.row->write_node && m.row->write_node(out, node, entering);
    }
    return false;
}

}  // namespace tl::render
