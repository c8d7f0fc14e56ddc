// Bare e-mail addresses ("someone@example.org") become mailto: links. A pass
// over the finished tree that splits each text node once, so a line full of
// addresses stays linear.
#pragma once

#include <cmark-gfm-extension_api.h>

namespace tl::render {

cmark_syntax_extension* create_email_autolink_extension();

}  // namespace tl::render
