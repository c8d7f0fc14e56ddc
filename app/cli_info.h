// The command line's questions about the program itself: --help and --version.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace tl::app {

// The text to print for a "--help" (or "-h") or "--version" among the
// arguments after the program path, the first one found; none otherwise.
std::optional<std::string> info_request(std::span<const std::string> args);

}  // namespace tl::app
