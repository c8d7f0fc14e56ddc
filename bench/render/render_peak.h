// Memory one render adds to a process at its peak, measured in a forked
// child. Shared by the render benchmark and the linear-memory test.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace tl::bench {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

// Bytes that work adds at its peak to a process: run in a child that first
// hands back its free memory and resets its peak, so that neither the pages
// it shares with this process nor what earlier work left here count. -1 when
// it cannot be measured.
inline long peak_bytes_of(const std::function<void()>& work) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        malloc_trim(0);  // what this process freed must not serve the work unseen
        std::ofstream("/proc/self/clear_refs") << "5";
        const long start = status_kb("VmRSS");
        work();
        const long grown = (status_kb("VmHWM") - start) * 1024;
        if (write(out[1], &grown, sizeof grown) != sizeof grown) _exit(1);
        _exit(0);
    }
    close(out[1]);
    long grown = -1;
    if (child < 0 || read(out[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    close(out[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return grown;
}

}  // namespace tl::bench
