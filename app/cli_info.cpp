/*
 * Answers --help, -h and --version with text built from the identity constants; main prints the
 * text and takes its exit status from the output stream.
 */
#include "app/cli_info.h"

#include "app/identity.h"

namespace tl::app {

namespace {

std::string usage() {
    std::string text;
    text += "Usage: ";
    text += kExecutableName;
    text += " [FILE]\n       ";
    text += kExecutableName;
    text += " --dump-html INPUT OUTPUT\n\n";
    text += kDescription;
    // The raw string opens with the full stop that ends kDescription's line.
    text += R"(.

  FILE                      the Markdown document to open; a running reader
                            shows it in its empty window or in a new one
  --dump-html INPUT OUTPUT  write the HTML of INPUT to OUTPUT, without a window
  -h, --help                print this help and exit
  --version                 print the version and exit

The interface speaks the desktop's language (Simplified or Traditional
Chinese, Japanese, else English); the buttons on the empty page change it.
)";
    return text;
}

}  // namespace

std::optional<std::string> info_request(std::span<const std::string> args) {
    // The order of the arguments decides, not that of the tests: "--version --help" gives the
    // version, and "a.md -h" still gives the help.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return usage();
        if (args[i] == "--version") return std::string(kExecutableName) + ' ' + std::string(kVersion) + '\n';
    }
    return std::nullopt;
}

}  // namespace tl::app
