// The first file argument: which document a command line names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tl::app {

// Skips the program path, then returns the first argument that does not begin
// with "-" and names an existing regular file (relative names against this
// process's working directory, links followed), exactly as written.
std::optional<std::string> first_file_argument(std::span<const std::string> args);

std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace tl::app
