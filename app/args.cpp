/*
 * Picks the document out of a command line. Both searches walk the arguments after the program
 * path, pass over those beginning with "-" and join relative names to cwd; the first also asks the
 * file system, the second does not. Routing tries them in that order, then gives the name found to
 * report_unopenable.
 */
#include "app/args.h"

#include <sys/stat.h>

#include "services/files/file_commands.h"

namespace tl::app {

namespace {

bool names_regular_file(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string joined(const std::string& cwd, const std::string& arg) {
    // With cwd "/tmp", "a.md" becomes "/tmp/a.md"; with "/" it becomes "/a.md", without a doubled
    // slash.
    if (cwd.empty() || arg.starts_with('/')) return arg;
    return cwd.ends_with('/') ? cwd + arg : cwd + '/' + arg;
}

}  // namespace

std::optional<std::string> first_file_argument(std::span<const std::string> args) {
    return first_file_argument(args, "");
}

std::optional<std::string> first_file_argument(std::span<const std::string> args, const std::string& cwd) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A file named "-x.md" is found when given as "./-x.md".
        if (arg.starts_with('-')) continue;
        std::string name = joined(cwd, arg);
        if (names_regular_file(name)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> first_named_argument(std::span<const std::string> args, const std::string& cwd) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!args[i].starts_with('-')) return joined(cwd, args[i]);
    }
    return std::nullopt;
}

bool report_unopenable(std::ostream& log, const std::string& path) {
    const auto why = files::read_md_refusal(path);
    if (!why) return false;
    // A failed look-up already starts with the path.
    log << "[open] " << (why->starts_with(path + ": ") ? *why : path + ": " + *why) << std::endl;
    return true;
}

std::vector<std::string> arguments_of(int argc, char** argv) {
    std::vector<std::string> args;
    // A negative argc cast to size_t would ask for a huge reserve and throw.
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) {
        // A null entry becomes an empty string, so the indices still match argv.
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return args;
}

}  // namespace tl::app
