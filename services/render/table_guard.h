// Keeps cmark-gfm's table extension linear on hostile tables.
//
// The extension pads every row to the header's width, so a wide header over
// many short lines costs rows x columns; and it re-reads the whole paragraph
// each time a line looks like a delimiter row. The guard caps both: padding
// is paid from a per-document budget proportional to the input (a row that
// would overdraw it ends the table and stays text), and a paragraph is tried
// as a table header a bounded number of times. Wide rows themselves cost
// linear time (third_party/cmark-gfm/patches), so any width stays a table.
#pragma once

#include <cmark-gfm-extension_api.h>

#include <cstddef>

namespace tl::render {

// Wraps the table extension's block callbacks; call once, before any parse.
void guard_table_extension(cmark_syntax_extension* table);

// Sets the padding budget for parses on this thread while it lives.
class TableBudgetScope {
public:
    explicit TableBudgetScope(std::size_t input_size);
    ~TableBudgetScope();
    TableBudgetScope(const TableBudgetScope&) = delete;
    TableBudgetScope& operator=(const TableBudgetScope&) = delete;
};

}  // namespace tl::render
