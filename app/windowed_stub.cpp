// Stands in for the windowed start in builds without the desktop host (the
// sanitizer and fuzz builds), where only the dump mode is of use.
#include <cstdio>

#include "app/windowed.h"

namespace tl::app {

int run_windowed(int, char**) {
    std::fputs("[start] built without a desktop host\n", stderr);
    return 101;
}

}  // namespace tl::app
