// Tables (cmark-gfm's extension, guarded against hostile input): a header
// row, a delimiter row that sets each column's alignment, then body rows.
#include "services/render/ext/core_extension.h"
#include "services/render/ext/extension_row.h"
#include "services/render/node_kinds.h"
#include "services/render/table_guard.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/node.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tl::render::ext {
namespace {

// A table is written in parts, one after the other, each a table of its own:
// the page lays out and folds blocks, and one table of a million rows is a
// block it can neither lay out in bounded time nor fold. The engine lays out
// a table at tens of microseconds a cell, so a part holds at most
// kRowsPerPart body rows and, past a row, about kCellsPerPart cells. A part
// of more than kColumnsPerPart columns is written again as tables of that
// many columns each, side by side in the document one under the other: one
// row under a 10,000-column header took the page 2.3 s to lay out, and
// screens of such parts 512 columns wide held it for a third of a second.
// The header row stays with the first part.
constexpr std::size_t kRowsPerPart = 500;
constexpr std::size_t kCellsPerPart = 4096;
constexpr std::size_t kColumnsPerPart = 128;

// Where a cell's HTML lies in the fragment, and whether its row is the header.
struct Cell {
    std::size_t begin = 0;
    std::size_t end = 0;
};
struct Row {
    bool header = false;
    std::vector<Cell> cells;
};

// Where the writer is in the table being written. Tables do not nest and a
// fragment is written on one thread, so one cursor per thread is the table's
// own; entering a table or a row resets what it needs.
struct Cursor {
    bool in_body = false;
    std::size_t column = 0;
    std::size_t body_rows = 0;
    std::size_t rows_per_part = kRowsPerPart;
    // A table wider than kColumnsPerPart: where its part began, and its rows.
    bool wide = false;
    std::size_t part_begin = 0;
    std::vector<Row> rows;
};
thread_local Cursor t_cursor;

// Writes the part of a wide table begun at part_begin again, as tables of
// kColumnsPerPart columns each.
void write_in_columns(HtmlOut& out) {
    const std::size_t begin = t_cursor.part_begin;
    const std::string part = out.take_from(begin);
    std::size_t widest = 0;
    for (const Row& row : t_cursor.rows) widest = std::max(widest, row.cells.size());
    for (std::size_t first = 0; first < widest; first += kColumnsPerPart) {
        out.put("<table>\n");
        bool in_body = false;
        for (const Row& row : t_cursor.rows) {
            if (!row.header && !in_body) {
                out.put("<tbody>\n");
                in_body = true;
            }
            out.put(row.header ? "<thead>\n<tr>\n" : "<tr>\n");
            for (std::size_t c = first; c < row.cells.size() && c < first + kColumnsPerPart; ++c)
                out.put(std::string_view(part).substr(row.cells[c].begin - begin,
                                                      row.cells[c].end - row.cells[c].begin));
            out.put(row.header ? "</tr>\n</thead>\n" : "</tr>\n");
        }
        out.put(in_body ? "</tbody>\n</table>\n" : "</table>\n");
    }
    t_cursor.rows.clear();
}

cmark_syntax_extension* create() {
    cmark_syntax_extension* table = core_extension("table");
    guard_table_extension(table);
    return table;
}

void write_alignment(HtmlOut& out, cmark_node* table) {
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
    const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
    if (!alignments || t_cursor.column >= columns) return;
    switch (alignments[t_cursor.column]) {
        case 'l':
            out.put(" align=\"left\"");
            break;
        case 'c':
            out.put(" align=\"center\"");
            break;
        case 'r':
            out.put(" align=\"right\"");
            break;
        default:
            break;
    }
}

void write_table(HtmlOut& out, cmark_node* table, bool entering) {
    out.cr();
    if (entering) {
        const std::size_t columns = std::max<std::size_t>(1, cmark_gfm_extensions_get_table_columns(table));
        t_cursor.in_body = false;
        t_cursor.body_rows = 0;
        t_cursor.rows_per_part = std::clamp<std::size_t>(kCellsPerPart / columns, 1, kRowsPerPart);
        t_cursor.wide = columns > kColumnsPerPart;
        t_cursor.part_begin = out.size();
        t_cursor.rows.clear();
        out.put("<table>\n");
        return;
    }
    if (t_cursor.wide) {
        write_in_columns(out);
        return;
    }
    if (t_cursor.in_body) out.put("</tbody>\n");
    out.put("</table>\n");
}

void write_row(HtmlOut& out, cmark_node* row, bool entering) {
    const bool header = cmark_gfm_extensions_get_table_row_is_header(row);
    if (!entering) {
        out.put("</tr>\n");
        if (header) out.put("</thead>\n");
        return;
    }
    if (header) {
        out.put("<thead>\n");
    } else if (!t_cursor.in_body) {
        out.put("<tbody>\n");
        t_cursor.in_body = true;
    } else if (t_cursor.body_rows % t_cursor.rows_per_part == 0) {
        if (t_cursor.wide) {
            write_in_columns(out);
            t_cursor.part_begin = out.size();
            out.put("<table>\n<tbody>\n");
        } else {
            out.put("</tbody>\n</table>\n<table>\n<tbody>\n");
        }
    }
    if (!header) ++t_cursor.body_rows;
    if (t_cursor.wide) t_cursor.rows.push_back(Row{header, {}});
    out.put("<tr>\n");
    t_cursor.column = 0;
}

void write_cell(HtmlOut& out, cmark_node* cell, bool entering) {
    const bool header = cmark_gfm_extensions_get_table_row_is_header(cell->parent);
    if (!entering) {
        out.put(header ? "</th>\n" : "</td>\n");
        ++t_cursor.column;
        if (t_cursor.wide) t_cursor.rows.back().cells.back().end = out.size();
        return;
    }
    if (t_cursor.wide) t_cursor.rows.back().cells.push_back(Cell{out.size(), 0});
    out.put(header ? "<th" : "<td");
    write_alignment(out, cell->parent->parent);
    out.put(">");
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    const auto type = static_cast<cmark_node_type>(node->type);
    if (type == CMARK_NODE_TABLE) {
        write_table(out, node, entering);
    } else if (type == CMARK_NODE_TABLE_ROW) {
        write_row(out, node, entering);
    } else if (type == CMARK_NODE_TABLE_CELL) {
        write_cell(out, node, entering);
    } else {
        return false;
    }
    return true;
}

}  // namespace

extern const ExtensionRow table{create, nullptr, write_node, nullptr, nullptr};

}  // namespace tl::render::ext
