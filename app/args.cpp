/*
 * Copies argv into strings and searches such a list for the first entry that stat reports as a
 * regular file; an empty cwd switches joining off.
 */
#include "app/args.h"

#include <sys/stat.h>

namespace tl::app {

namespace {

bool names_regular_file(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<std::string> first_file_argument(std::span<const std::string> args) {
    return first_file_argument(args, "");
}

std::optional<std::string> first_file_argument(std::span<const std::string> args, const std::string& cwd) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.starts_with('-')) continue;
        std::string name = arg;
        if (!cwd.empty() && !arg.starts_with('/')) {
            // With cwd "/home/a", "b.md" becomes "/home/a/b.md"; a cwd of "/" gives "/b.md", not
            // "//b.md".
            name = cwd.ends_with('/') ? cwd + arg : cwd + '/' + arg;
        }
        if (names_regular_file(name)) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<std::string> arguments_of(int argc, char** argv) {
    std::vector<std::string> args;
    // A negative argc cast to size_t would ask for an enormous reservation.
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) {
        // Building a std::string from a null pointer is undefined, so an empty entry holds the
        // place.
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return args;
}

}  // namespace tl::app
