// Runs the real program as a child process and waits for it with a deadline.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tl::test {

struct ProcessResult {
    bool finished = false;  // false: killed at the deadline
    int status = -1;        // exit status when it exited normally
    std::string stderr_text;
    std::string stdout_text;
};

// Runs program with args (args[0] included) and the environment of this
// process changed by env_overrides ("NAME=value" sets, "NAME" alone removes).
// stdout and stderr are captured through files in scratch_dir.
ProcessResult run_process(const std::vector<std::string>& args, const std::vector<std::string>& env_overrides,
                          const std::string& scratch_dir,
                          std::chrono::seconds deadline = std::chrono::seconds(60));

}  // namespace tl::test
