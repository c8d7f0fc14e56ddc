// The program's own hand-over of a long copy to the system clipboard: the
// text, assembled from the page's parts (host/clipboard_parts.h), is held
// once, as UTF-8, and given to each application that asks for it.
#pragma once

#include <string>

namespace tl::host::gtk {

// Puts `text` (UTF-8) on the clipboard, which keeps it until another copy
// takes the clipboard. False when the toolkit refused it.
bool own_clipboard_text(std::string text);

}  // namespace tl::host::gtk
