// The open-file dialog: one file, filter "Markdown" (md, markdown, mdown, txt).
// Answers the chosen path as a JSON string, or null when cancelled.
#pragma once

#include "host/gtk/reply.h"

namespace tl::host::gtk {

class GtkHostWindow;

void open_markdown_dialog(GtkHostWindow& parent, Reply reply);

}  // namespace tl::host::gtk
