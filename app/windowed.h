// The windowed start: the desktop host, its windows and its event loop.
#pragma once

namespace tl::app {

// Runs the program with windows until the last one closes; returns the exit
// status (0, or 101 when the application cannot be built).
int run_windowed(int argc, char** argv);

}  // namespace tl::app
