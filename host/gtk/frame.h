// A toplevel's frame as the user sees it, and placing that frame.
//
// Window managers report frames two ways: a server-side frame around the
// client (_NET_FRAME_EXTENTS, which GDK folds into its frame extents), or, for a
// client-side decorated window, invisible margins GTK draws its shadow in
// (_GTK_FRAME_EXTENTS), which belong to the toplevel but not to what the user
// sees as the window. Placement works with the visible frame.
//
// All sizes here are logical pixels, as GTK takes them.
#pragma once

#include <optional>

#include "host/gtk/compat.h"

namespace tl::host::gtk {

// Whether the display lets a program move its own windows and keep them above
// others. X11 does; Wayland does neither (its compositor alone places windows).
bool can_place(GtkWidget* toplevel);

// The visible frame: the window manager's frame around the client area, without
// client-side shadow. Only for a realized toplevel.
GdkRectangle visible_frame(GtkWidget* toplevel);

// Moves the visible frame's top-left corner to (x, y) and sets the client area
// to width × height in one request, so that a window manager that keeps windows
// on screen judges only the final rectangle: moved first at its old size, a
// wide window headed for the right half would be pushed back left. For a
// mapped X11 toplevel.
void move_and_resize(GtkWidget* toplevel, int x, int y, int width, int height);

// A mapped X11 toplevel's moves and resizes asked for in one turn of the loop,
// sent in the next as one request (move_and_resize) when both came, ahead of
// GTK's own layout, which would send the size alone.
class PendingPlacement {
public:
    PendingPlacement() = default;
    ~PendingPlacement() { cancel(); }
    PendingPlacement(const PendingPlacement&) = delete;
    PendingPlacement& operator=(const PendingPlacement&) = delete;

    // The visible frame's corner; the client area.
    void move(GtkWidget* toplevel, int x, int y);
    void resize(GtkWidget* toplevel, int width, int height);
    // Drops what was not sent yet: the toplevel is going away.
    void cancel();

private:
    void schedule(GtkWidget* toplevel);
    static gboolean send(gpointer self);

    GtkWidget* toplevel_ = nullptr;
    std::optional<GdkPoint> corner_;
    std::optional<GdkPoint> client_;  // x = width, y = height
    guint source_ = 0;
};

}  // namespace tl::host::gtk
