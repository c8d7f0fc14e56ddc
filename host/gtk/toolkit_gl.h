// The window draws with cairo and the engine paints in software (hardware
// acceleration is off, window.cpp), so nothing of the program draws with the
// toolkit's GL. GTK sets it up all the same as it opens an X display, to pick
// the visuals a GL area would want: it loads the display's GL driver (under
// Xvfb Mesa's, with its LLVM), a tenth of a second or more before the first
// window, and the engine's own EGL set-up loads the driver again after it.
// GDK_GL=disable skips the toolkit's part.
#pragma once

#include <gio/gio.h>

namespace tl::host::gtk {

// Call before gtk_init and before any thread starts (it sets the
// environment). A GDK_GL the user set stays as it is.
void leave_toolkit_gl_off();

// The engine, finding the toolkit without GL, warns that it turns hardware
// acceleration off, which the program has asked for already: while one of
// these is alive, that one warning is dropped; every other message passes.
class QuietGlNotice {
public:
    QuietGlNotice();
    ~QuietGlNotice();
    QuietGlNotice(const QuietGlNotice&) = delete;
    QuietGlNotice& operator=(const QuietGlNotice&) = delete;

private:
    unsigned handler_;
};

// A program the user opens (the browser for a link) starts with the
// toolkit's GL as the session has it.
void give_back_toolkit_gl(GAppLaunchContext* context);

}  // namespace tl::host::gtk
