/*
 * Passes large buffers to madvise, leaving those under 8 MiB alone.
 */
#include "services/commands/huge_pages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace tl::commands {

void prefer_huge_pages(void* start, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kWorthIt = 8u << 20;
    if (start == nullptr || size < kWorthIt) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    // madvise needs a page-aligned start. Rounding the start up and the end down stays inside the
    // buffer: with 4096-byte pages, 4100 becomes 8192.
    const auto begin = (first + page - 1) / page * page;
    const auto end = (first + size) / page * page;
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)start;
    (void)size;
#endif
}

}  // namespace tl::commands
