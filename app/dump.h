// The HTML dump mode: one Markdown file to one HTML fragment file, no window.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace tl::app {

struct DumpRequest {
    std::string input;
    std::string output;
};

// The first "--dump-html" anywhere in the list (the program path included)
// with at least two arguments after it; otherwise none, and the program
// starts windowed.
std::optional<DumpRequest> find_dump_request(std::span<const std::string> args);

// Converts and writes; returns the exit status: 0, or 101 when the input
// cannot be read (then nothing is written) or the output cannot be written
// (the reason goes to diagnostics).
int run_dump(const DumpRequest& request, std::ostream& diagnostics);

}  // namespace tl::app
