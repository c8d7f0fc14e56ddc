// Reads a whole file into memory, never more than a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <string>

namespace tl::files {

struct ReadOutcome {
    enum class Kind { Ok, TooLarge, Failed };
    Kind kind = Kind::Ok;
    std::vector<std::uint8_t> bytes;
    int error = 0;  // errno when Failed
};

// Opens path read-only and reads it to its end. size_hint (the size from the
// metadata) is the buffer's first capacity. Content beyond limit bytes gives
// TooLarge: the metadata check runs before the read, so a file that grows in
// between, or a device that never ends, must not fill the memory.
// Opening does not block on a FIFO.
ReadOutcome read_whole(const std::string& path, std::size_t size_hint, std::size_t limit);

}  // namespace tl::files
