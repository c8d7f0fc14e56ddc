/*
 * Keeps recently encoded images in one queue, oldest first, shared by all callers under g_mutex.
 * Storing and looking up both begin by dropping expired entries, so expired text stays until the
 * next such call. Callers get a copy of the entry that shares its text, which therefore outlives
 * eviction.
 */
#include "services/files/asset_memo.h"

#include <chrono>
#include <ctime>
#include <deque>
#include <mutex>

namespace tl::files {
namespace {

using Clock = std::chrono::steady_clock;

// One render's images arrive together; a few seconds cover them, and the
// memory is given back soon after.
constexpr auto kFresh = std::chrono::seconds(5);
constexpr std::size_t kMaxKeptBytes = 64u << 20;

struct Kept {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec written;
    Clock::time_point at;
    KeptAsset asset;
};

std::mutex g_mutex;
std::deque<Kept> g_kept;
unsigned long long g_named = 0;

bool same_file(const Kept& k, const struct stat& info) {
    return k.device == info.st_dev && k.inode == info.st_ino && k.size == info.st_size &&
           k.written.tv_sec == info.st_mtim.tv_sec && k.written.tv_nsec == info.st_mtim.tv_nsec;
}

// Stopping at the first fresh entry is enough: times are taken under the lock, so the queue is in
// time order.
void drop_stale(Clock::time_point now) {
    while (!g_kept.empty() && now - g_kept.front().at > kFresh) g_kept.pop_front();
}

bool settled(const struct timespec& written, long settle_ms) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond part may be negative: from 4.9 s to 5.1 s is 1000 - 800 = 200 ms.
    const long long age_ms = (static_cast<long long>(now.tv_sec) - written.tv_sec) * 1000 +
                             (now.tv_nsec - written.tv_nsec) / 1'000'000;
    return age_ms > settle_ms;
}

}  // namespace

std::optional<KeptAsset> remembered_asset(const struct stat& info) {
    std::lock_guard lock(g_mutex);
    drop_stale(Clock::now());
    for (const Kept& k : g_kept) {
        // A hit does not renew the entry's time.
        if (same_file(k, info)) return k.asset;
    }
    return std::nullopt;
}

std::optional<KeptAsset> remember_asset(const struct stat& info, std::shared_ptr<const std::string> base64,
                                        long settle_ms) {
    if (!base64 || base64->size() > kMaxKeptBytes || !settled(info.st_mtim, settle_ms)) return std::nullopt;
    std::lock_guard lock(g_mutex);
    const Clock::time_point now = Clock::now();
    drop_stale(now);
    std::size_t total = base64->size();
    for (const Kept& k : g_kept) total += k.asset.base64->size();
    // The new text alone fits the limit, so this ends with room: one 40 MiB entry gives way to
    // another.
    while (!g_kept.empty() && total > kMaxKeptBytes) {
        total -= g_kept.front().asset.base64->size();
        g_kept.pop_front();
    }
    // Counted under the lock and never reset, so an evicted name is not reused.
    KeptAsset asset{"a" + std::to_string(++g_named), std::move(base64)};
    g_kept.push_back({info.st_dev, info.st_ino, info.st_size, info.st_mtim, now, asset});
    return asset;
}

}  // namespace tl::files
