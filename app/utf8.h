// Strict UTF-8 validation: no overlong forms, no surrogates, nothing past
// U+10FFFF. NUL is valid.
#pragma once

#include <string_view>

namespace tl::app {

bool is_valid_utf8(std::string_view text);

}  // namespace tl::app
