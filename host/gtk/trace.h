// Start-up milestones for the open benchmark: with TALLOWEN_TRACE set, one
// line each on standard error in wall-clock milliseconds, the clock the page's
// performance.timeOrigin counts from, so host and page line up.
#pragma once

#include <glib.h>

#include <cstdio>

namespace tl::host::gtk {

inline bool tracing() {
    static const bool on = g_getenv("TALLOWEN_TRACE") != nullptr;
    return on;
}

inline void trace(const char* what) {
    if (tracing())
        std::fprintf(stderr, "[trace] %s %.1f\n", what, static_cast<double>(g_get_real_time()) / 1000.0);
}

}  // namespace tl::host::gtk
