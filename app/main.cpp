#include <iostream>

#include "app/args.h"
#include "app/cli_info.h"
#include "app/dump.h"
#include "app/windowed.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args = tl::app::arguments_of(argc, argv);
    // The dump comes first so that it never starts a host facility or contacts
    // a running instance.
    if (const auto dump = tl::app::find_dump_request(args)) {
        return tl::app::run_dump(*dump, std::cerr);
    }
    // Answered before the host starts, so they need no display.
    if (const auto info = tl::app::info_request(args)) {
        std::cout << *info << std::flush;
        return std::cout ? 0 : 1;
    }
    return tl::app::run_windowed(argc, argv);
}
