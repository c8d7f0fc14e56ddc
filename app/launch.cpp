// The windowed start as the launcher makes it. A later launch hands its
// command line to the running instance and ends, having loaded neither the
// toolkit nor the engine; a first one becomes the windowed program, which
// makes the single-instance check of its own (so two first launches at once
// still end as one instance and one hand-over).
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/args.h"
#include "app/identity.h"
#include "app/windowed.h"
#include "host/launcher.h"

namespace tl::app {

int run_windowed(int argc, char** argv) {
    const std::vector<std::string> args = arguments_of(argc, argv);
    const bool automation = std::find(args.begin(), args.end(), kAutomationFlag) != args.end();
    if (!automation) {
        if (const auto status = host::hand_over_to_running(std::string(kAppId), argc, argv)) return *status;
    }
    const std::string why = host::become_program(std::string(kWindowedProgram), argv);
    std::cerr << "[start] building the application failed: " << why << '\n';
    return 101;
}

}  // namespace tl::app
