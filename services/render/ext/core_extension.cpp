/*
 * Looks up a cmark-gfm extension by name, after making sure the bundled ones are registered so
 * that the search can find them.
 */
#include "services/render/ext/core_extension.h"

#include <cmark-gfm-core-extensions.h>

#include <stdexcept>
#include <string>

namespace tl::render::ext {

cmark_syntax_extension* core_extension(const char* name) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_syntax_extension* found = cmark_find_syntax_extension(name);
    if (!found) throw std::logic_error(std::string("cmark-gfm extension missing: ") + name);
    return found;
}

}  // namespace tl::render::ext
