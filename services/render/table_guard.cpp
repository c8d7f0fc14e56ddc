#include "services/render/table_guard.h"

#include "services/render/node_kinds.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/syntax_extension.h>

#include <cstdint>

namespace tl::render {
namespace {

// Ordinary documents pad a handful of cells per table; these leave them
// untouched while bounding the padding to a fraction of the input. A padded
// cell costs the parser about a microsecond, the page far more: a megabyte of
// short rows under a 10,000-column header, padded to a million cells, held
// the page for a minute. The allowance a short document gets on top of its
// size stays within a few hundredths of a second.
constexpr std::int64_t kInputBytesPerPaddedCell = 16;
constexpr std::int64_t kPaddingAllowance = 4096;
constexpr std::intptr_t kMaxHeaderTries = 8;

cmark_open_block_func g_open = nullptr;
cmark_match_block_func g_matches = nullptr;

thread_local std::int64_t t_padding_left = kPaddingAllowance;

std::int64_t count_pipes(const unsigned char* input, int len) {
    std::int64_t pipes = 0;
    for (int i = 0; i < len; ++i) pipes += input[i] == '|';
    return pipes;
}

std::int64_t padded_cells(cmark_node* table, const unsigned char* input, int len) {
    const std::int64_t pipes = count_pipes(input, len);
    const std::int64_t columns = cmark_gfm_extensions_get_table_columns(table);
    // Pipes plus one stands for the cells given: under a ten-column header "a | b" counts as two
    // cells and costs eight.
    const std::int64_t given = pipes + 1;
    return given >= columns ? 0 : columns - given;
}

bool looks_like_delimiter_row(const unsigned char* input, int len) {
    bool dash = false, pipe = false;
    for (int i = 0; i < len; ++i) {
        switch (input[i]) {
            case '-':
                dash = true;
                break;
            case '|':
                pipe = true;
                break;
            case ':':
            case ' ':
            case '\t':
            case '\r':
            case '\n':
                break;
            default:
                return false;
        }
    }
    return dash && pipe;
}

int guarded_matches(cmark_syntax_extension* self, cmark_parser* parser, unsigned char* input, int len,
                    cmark_node* container) {
    // Checks the budget without charging it; guarded_open charges when the row is opened, so a row
    // is paid for once.
    if (cmark_node_get_type(container) == CMARK_NODE_TABLE &&
        padded_cells(container, input, len) > t_padding_left) {
        return 0;
    }
    return g_matches(self, parser, input, len, container);
}

cmark_node* guarded_open(cmark_syntax_extension* self, int indented, cmark_parser* parser,
                         cmark_node* container, unsigned char* input, int len) {
    const cmark_node_type type = cmark_node_get_type(container);
    if (type == CMARK_NODE_PARAGRAPH && looks_like_delimiter_row(input, len)) {
        // The counter sits in the user data pointer as an integer, null meaning zero, so nothing
        // else may use that field on paragraphs. Counts 0 to 7 go through; the ninth such line is
        // refused.
        const auto tries = reinterpret_cast<std::intptr_t>(cmark_node_get_user_data(container));
        if (tries >= kMaxHeaderTries) return nullptr;
        cmark_node_set_user_data(container, reinterpret_cast<void*>(tries + 1));
    } else if (type == CMARK_NODE_TABLE && !cmark_parser_is_blank(parser)) {
        const std::int64_t padding = padded_cells(container, input, len);
        if (padding > t_padding_left) return nullptr;
        t_padding_left -= padding;
    }
    return g_open(self, indented, parser, container, input, len);
}

}  // namespace

void guard_table_extension(cmark_syntax_extension* table) {
    // The originals must be saved first. A second call would save the wrappers as originals, and
    // they would call themselves without end.
    g_open = table->try_opening_block;
    g_matches = table->last_block_matches;
    table->try_opening_block = guarded_open;
    table->last_block_matches = guarded_matches;
}

TableBudgetScope::TableBudgetScope(std::size_t input_size) {
    t_padding_left = kPaddingAllowance + static_cast<std::int64_t>(input_size) / kInputBytesPerPaddedCell;
}

TableBudgetScope::~TableBudgetScope() {
    // Returns to the default, not to an outer scope's value, so scopes on one thread must not
    // nest.
    t_padding_left = kPaddingAllowance;
}

}  // namespace tl::render
