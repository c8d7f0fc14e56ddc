// The host operations a page may ask for besides the program's commands. One
// table: show, set_focus, set_title, set_theme, open_dialog, until_in_use,
// clipboard_part, clipboard_text. Every other name is refused before anything
// happens.
#pragma once

#include <string>

#include "host/gtk/reply.h"

namespace tl::host::gtk {

class GtkHostWindow;

void run_host_op(GtkHostWindow& window, const std::string& name, const std::string& args_json, Reply reply);

}  // namespace tl::host::gtk
