// Extended autolinks: bare "www." addresses, http/https/ftp URLs and e-mail
// addresses become links. Written for linear time: every scan is bounded by
// the run it belongs to, and a text node is split in one pass.
#pragma once

#include <cmark-gfm-extension_api.h>

namespace tl::render {

cmark_syntax_extension* create_autolink_extension();

}  // namespace tl::render
