// The configurations of the program's two kinds of window.
#pragma once

#include <string>

#include "app/identity.h"
#include "host/host.h"

namespace tl::app {

inline constexpr const char* kMainLabel = "main";

inline host::WindowConfig main_window_config() {
    host::WindowConfig c;
    c.label = kMainLabel;
    c.title = std::string(kProductName);
    c.inner_logical = {1100, 820};
    c.min_inner_logical = {640, 420};
    c.centered = true;
    c.visible = false;  // the page reveals it once its document is drawn
    c.focus_on_show = true;
    c.background_rgba = 0xFFFFFFFFu;  // opaque white before the page paints
    return c;
}

// Host defaults apart from what is set here: not centred, no background.
inline host::WindowConfig document_window_config(const std::string& label) {
    host::WindowConfig c;
    c.label = label;
    c.title = std::string(kProductName);
    c.inner_logical = {1100, 820};
    c.min_inner_logical = {640, 400};
    c.visible = false;
    return c;
}

}  // namespace tl::app
