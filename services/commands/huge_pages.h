// Large answer buffers (up to 256 MiB) are fresh memory: with 4 KiB pages,
// faulting them in costs far more than filling them, several times more on
// virtual machines.
#pragma once

#include <cstddef>

namespace tl::commands {

// Asks the kernel to back [start, start + size) with huge pages. Call it on
// reserved but untouched memory; small ranges and kernels without the feature
// are left alone.
void prefer_huge_pages(void* start, std::size_t size);

}  // namespace tl::commands
