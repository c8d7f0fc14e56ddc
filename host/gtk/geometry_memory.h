// What a window keeps of its own geometry for the window-state store: where
// it was and how big while neither maximized nor full screen, so that a
// window of the same label opens there again in the next run.
#pragma once

#include <cstdint>
#include <optional>

#include "host/gtk/compat.h"
#include "host/window_state.h"

namespace tl::host::gtk {

class GeometryMemory {
public:
    // Puts a window that is not yet shown where the stored state had it. A
    // position off every connected monitor is not used (the window would be
    // out of reach): the window is then centred when centred is set.
    void restore(GtkWindow* window, const WindowState& stored, bool centred);

    // The window's position and size while it is neither maximized nor full
    // screen, in logical units.
    void normal_geometry(std::int32_t x, std::int32_t y, int width, int height);

    // The state to store for a window that has been on screen.
    std::optional<WindowState> to_store(GtkWindow* window, bool maximized, bool fullscreen) const;

private:
    WindowState normal_;
};

}  // namespace tl::host::gtk
