// Extended autolinks: bare "www." addresses and http/https/ftp URLs become
// links while inlines are parsed (e-mail addresses: ext_email_autolink).
// Written for linear time: a domain scan stops at the longest possible DNS
// name and trailing parentheses are balanced in one pass.
#pragma once

#include <cmark-gfm-extension_api.h>

namespace tl::render {

cmark_syntax_extension* create_autolink_extension();

}  // namespace tl::render
