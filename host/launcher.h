// What a launch does before it knows whether the program runs already: hand
// its command line to the running instance, or become the program itself.
// Both are here, away from the toolkit and the engine, so that a later launch
// loads neither: on two cores their libraries took a tenth of a second to
// load, only to hand a path over.
#pragma once

#include <optional>
#include <string>

namespace tl::host {

// When an instance registered under app_id runs on the session bus, hands it
// argv and the working directory, waits for its answer and returns its exit
// status. nullopt when none runs (or it ended before it answered): this
// process is then to start the program itself.
std::optional<int> hand_over_to_running(const std::string& app_id, int argc, char** argv);

// Replaces this process with the windowed program, the file `program` beside
// this executable or in the installed program folder, keeping argv as it is
// (argv[0] included, so the toolkit names the windows as before). Returns
// only when that fails, with the reason.
std::string become_program(const std::string& program, char** argv);

}  // namespace tl::host
