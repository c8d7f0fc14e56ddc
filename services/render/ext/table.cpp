// Tables (cmark-gfm's extension, guarded against hostile input): a header
// row, a delimiter row that sets each column's alignment, then body rows.
#include "services/render/ext/core_extension.h"
#include "services/render/ext/extension_row.h"
#include "services/render/node_kinds.h"
#include "services/render/table_guard.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/node.h>

#include <cstddef>
#include <cstdint>

namespace tl::render::ext {
namespace {

// Where the writer is in the table being written. Tables do not nest and a
// fragment is written on one thread, so one cursor per thread is the table's
// own; entering a table or a row resets what it needs.
struct Cursor {
    bool in_body = false;
    std::size_t column = 0;
    std::size_t body_rows = 0;
};

// A table of more rows is written as several tables of this many body rows
// each, one after the other: the page lays out and folds blocks, and one
// table of a million rows is a block it can neither lay out in bounded time
// nor fold. The header row stays with the first part.
constexpr std::size_t kRowsPerPart = 500;
thread_local Cursor t_cursor;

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

void write_table(HtmlOut& out, bool entering) {
    out.cr();
    if (entering) {
        out.put("<table>\n");
        t_cursor.in_body = false;
        t_cursor.body_rows = 0;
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
    } else if (t_cursor.body_rows % kRowsPerPart == 0) {
        out.put("</tbody>\n</table>\n<table>\n<tbody>\n");
    }
    if (!header) ++t_cursor.body_rows;
    out.put("<tr>\n");
    t_cursor.column = 0;
}

void write_cell(HtmlOut& out, cmark_node* cell, bool entering) {
    const bool header = cmark_gfm_extensions_get_table_row_is_header(cell->parent);
    if (!entering) {
        out.put(header ? "</th>\n" : "</td>\n");
        ++t_cursor.column;
        return;
    }
    out.put(header ? "<th" : "<td");
    write_alignment(out, cell->parent->parent);
    out.put(">");
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    const auto type = static_cast<cmark_node_type>(node->type);
    if (type == CMARK_NODE_TABLE) {
        write_table(out, entering);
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

extern const ExtensionRow table{create, nullptr, write_node, nullptr, false};

}  // namespace tl::render::ext
