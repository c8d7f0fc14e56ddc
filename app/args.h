// The first file argument: which document a command line names.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tl::app {

// Skips the program path, then returns the first argument that does not begin
// with "-" and names an existing regular file (relative names against this
// process's working directory, links followed), exactly as written.
std::optional<std::string> first_file_argument(std::span<const std::string> args);

// The same rule for another process's command line: a relative name is tested
// against that process's working directory cwd (when given) and answered
// joined to it.
std::optional<std::string> first_file_argument(std::span<const std::string> args, const std::string& cwd);

// The first argument after the program path that does not begin with "-",
// whatever it names: the document the reader asked for when no argument names
// a regular file. Relative to cwd when given, as above.
std::optional<std::string> first_named_argument(std::span<const std::string> args,
                                                const std::string& cwd = "");

// Writes one line to log when path names a document that cannot be opened
// (missing, a folder, too large, unreadable), saying why; true if it did.
bool report_unopenable(std::ostream& log, const std::string& path);

std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace tl::app
