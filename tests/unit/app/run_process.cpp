/*
 * Starts a program with posix_spawn, polls for its exit until a deadline, and returns its exit
 * status and captured output. The argument and environment strings are copied first, because the
 * pointer arrays given to the child point into those copies. Output goes to two files with fixed
 * names in the scratch folder, so runs that overlap in time need separate folders.
 */
#include "run_process.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tl::test {

namespace {

std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    for (const std::string& change : overrides) {
        const std::string name = change.substr(0, change.find('='));
        // The name is compared together with its equals sign, so changing PATH leaves PATH_INFO
        // alone. Erasing first also means that a later override of the same name wins.
        std::erase_if(env,
                      [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.find('=') != std::string::npos) {
            env.push_back(change);
        }
    }
    return env;
}

// The pointers borrow from the strings, which must outlive them and stay unchanged. The closing
// null marks the end for posix_spawn.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& args, const std::vector<std::string>& env_overrides,
                          const std::string& scratch_dir, std::chrono::seconds deadline) {
    ProcessResult result;
    std::vector<std::string> argv_strings = args;
    std::vector<std::string> env_strings = environment_with(env_overrides);
    std::vector<char*> argv = pointers_to(argv_strings);
    std::vector<char*> envp = pointers_to(env_strings);
    const std::string stderr_path = scratch_dir + "/.stderr";
    const std::string stdout_path = scratch_dir + "/.stdout";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // Unlike posix_spawnp, this does not search PATH, so the first argument must be a usable path
    // to the program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.stderr_text = "spawn failed";
        return result;
    }

    const auto until = std::chrono::steady_clock::now() + deadline;
    int wait_status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &wait_status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie remains; finished stays false and status
            // stays -1.
            waitpid(pid, &wait_status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (result.finished && WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    }
    // Reads the whole file and then deletes it, leaving the scratch folder as it was.
    const auto take = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
        ::unlink(path.c_str());
        return text;
    };
    result.stderr_text = take(stderr_path);
    result.stdout_text = take(stdout_path);
    return result;
}

}  // namespace tl::test
