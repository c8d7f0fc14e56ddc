#include "services/render/parser_config.h"

#include "services/render/ext/extension_row.h"
#include "services/render/node_kinds.h"
#include "services/render/table_guard.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/parser.h>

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

// What the extensions remember while reading inlines, forgotten.
void forget_inline_state() {
    for (const Made& m : made_extensions()) {
        if (m.row->before_inlines) m.row->before_inlines();
    }
}

}  // namespace

int parser_options() {
    return CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;
}

namespace {

// How much text is read between two looks for closed blocks.
constexpr std::size_t kFeedBytes = 64 * 1024;

// A parser with the extensions text may use; adds to *whole_tests the tests
// of those that need some paragraphs whole.
ParserPtr attached_parser(std::string_view text, int options,
                          std::vector<bool (*)(cmark_node*)>* whole_tests = nullptr) {
    const std::vector<Made>& extensions = made_extensions();
    ParserPtr parser(cmark_parser_new(options));
    for (const Made& m : extensions) {
        if (!m.row->may_apply_to_text || m.row->may_apply_to_text(text)) {
            cmark_parser_attach_syntax_extension(parser.get(), m.extension);
            if (whole_tests && m.row->needs_whole) whole_tests->push_back(m.row->needs_whole);
        }
    }
    return parser;
}

ParserPtr fed_parser(std::string_view text, int options) {
    ParserPtr parser = attached_parser(text, options);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return parser;
}

}  // namespace

// Parses share nothing they change (the parser keeps its own table of the
// characters inlines stop at, the extensions what they remember per thread),
// so any number run at once without a lock.
NodePtr parse_markdown(std::string_view text) {
    TableBudgetScope budget(text.size());
    ParserPtr parser = fed_parser(text, parser_options());
    forget_inline_state();
    return NodePtr(cmark_parser_finish(parser.get()));
}

BlockByBlockParse::BlockByBlockParse(std::string_view text)
    : text_(text),
      parser_(attached_parser(text, parser_options() | CMARK_OPT_TABLE_ROWS_AS_TEXT, &whole_tests_)) {}

void BlockByBlockParse::read_blocks(const std::function<void(cmark_node* document)>& closed) {
    TableBudgetScope budget(text_.size());
    // Both kinds of definition hold "]:".
    const bool early = closed && text_.find("]:") == std::string_view::npos;
    const std::size_t step = early ? kFeedBytes : text_.size();
    for (std::size_t at = 0; at < text_.size(); at += step) {
        const std::string_view part = text_.substr(at, step);
        cmark_parser_feed(parser_.get(), part.data(), part.size());
        if (early) closed(parser_->root);
    }
    document_.reset(cmark_parser_finish_blocks(parser_.get()));
    if (!document_) throw std::logic_error("a parse could not be finished");
}

bool BlockByBlockParse::finish_block(cmark_node* block, const std::function<void(cmark_node*)>& part) {
    forget_inline_state();
    bool in_parts = static_cast<bool>(part);
    for (const auto needs_whole : whole_tests_) in_parts = in_parts && !needs_whole(block);
    const bool finished =
        in_parts ? cmark_parser_finish_block_in_parts(
                       parser_.get(), block,
                       [](cmark_node* paragraph, void* data) {
                           (*static_cast<const std::function<void(cmark_node*)>*>(data))(paragraph);
                       },
                       const_cast<std::function<void(cmark_node*)>*>(&part))
                 : cmark_parser_finish_block(parser_.get(), block);
    if (!finished) return false;
    // A table keeps its body rows as text until they are written: each row
    // brings the next one after it.
    if (block->type == CMARK_NODE_TABLE_ROW) cmark_gfm_extensions_table_read_row(parser_.get(), block);
    return true;
}

void BlockByBlockParse::finish_blocks_in(cmark_node* subtree) {
    IterPtr iter(cmark_iter_new(subtree));
    for (cmark_event_type ev; (ev = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        // Entering a block before its inlines are read, the walk never sees them.
        if (ev == CMARK_EVENT_ENTER && CMARK_NODE_BLOCK_P(node)) finish_block(node);
    }
}

bool BlockByBlockParse::take_closed_item(cmark_node* item) {
    return cmark_parser_take_closed_item(parser_.get(), item);
}

bool BlockByBlockParse::is_placed_footnote(cmark_node* node) const {
    return cmark_parser_is_placed_footnote(parser_.get(), node);
}

void BlockByBlockParse::place_footnotes() {
    cmark_parser_finish_footnotes(parser_.get(), document_.get());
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
