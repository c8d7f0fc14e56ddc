#include <iostream>

#include "app/args.h"
#include "app/dump.h"
#include "app/windowed.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args = tl::app::arguments_of(argc, argv);
    // The dump comes first so that it never starts a host facility or contacts
    // a running instance.
    if (const auto dump = tl::app::find_dump_request(args)) {
        return tl::app::run_dump(*dump, std::cerr);
    }
    return tl::app::run_windowed(argc, argv);
}
