#include "services/render/ext/extension_row.h"

#include <array>

namespace tl::render::ext {

// Each defined in the file of its name.
extern const ExtensionRow maths_block;
extern const ExtensionRow table;
extern const ExtensionRow maths;
extern const ExtensionRow strikethrough;
extern const ExtensionRow tasklist;
extern const ExtensionRow autolink;
extern const ExtensionRow superscript;
extern const ExtensionRow description_list;

std::span<const ExtensionRow* const> extension_rows() {
    // A display formula's lines are its own: its block opens before a table
    // row can take its first line.
    static constexpr std::array<const ExtensionRow*, 8> kRows{
        &maths_block, &table, &maths, &strikethrough, &tasklist, &autolink, &superscript, &description_list,
    };
    return kRows;
}

}  // namespace tl::render::ext
