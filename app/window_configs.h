// The configurations of the program's two kinds of window.
#pragma once

#include <cstdint>
#include <string>

#include "app/identity.h"
#include "host/host.h"

namespace tl::app {

inline constexpr const char* kMainLabel = "main";

// The page's --bg in its two themes, opaque.
inline constexpr std::uint32_t kLightBackground = 0xF7F9FAFFu;
inline constexpr std::uint32_t kDarkBackground = 0x0B0F12FFu;

inline host::WindowConfig main_window_config() {
    host::WindowConfig c;
    c.label = kMainLabel;
    c.title = std::string(kProductName);
    c.inner_logical = {1100, 820};
    c.min_inner_logical = {640, 420};
    c.centered = true;
    // Shown at once, filled with the theme's background until the page draws
    // its first screen: the page paints nothing before it has its document.
    c.visible = true;
    c.focus_on_show = true;
    c.background_rgba = kLightBackground;
    c.dark_background_rgba = kDarkBackground;
    return c;
}

// Shown at once in the theme's background, as the main window is: the reader
// who opened a second document sees its window at once, and the page, which
// reveals a window two animation frames after its first screen, gets those
// frames only in a window on screen. Not centred: cascaded from the main
// window, or placed by the system.
inline host::WindowConfig document_window_config(const std::string& label) {
    host::WindowConfig c;
    c.label = label;
    c.title = std::string(kProductName);
    c.inner_logical = {1100, 820};
    c.min_inner_logical = {640, 400};
    c.visible = true;
    c.focus_on_show = true;
    c.background_rgba = kLightBackground;
    c.dark_background_rgba = kDarkBackground;
    return c;
}

}  // namespace tl::app
