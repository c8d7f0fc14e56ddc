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
// Last-write times are coarse (a clock tick): a file written this recently
// may be written again without its time moving, so its answer is not kept.
constexpr time_t kSettledSeconds = 2;

struct Kept {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec written;
    Clock::time_point at;
    std::string json;
};

std::mutex g_mutex;
std::deque<Kept> g_kept;

bool same_file(const Kept& k, const struct stat& info) {
    return k.device == info.st_dev && k.inode == info.st_ino && k.size == info.st_size &&
           k.written.tv_sec == info.st_mtim.tv_sec && k.written.tv_nsec == info.st_mtim.tv_nsec;
}

void drop_stale(Clock::time_point now) {
    while (!g_kept.empty() && now - g_kept.front().at > kFresh) g_kept.pop_front();
}

}  // namespace

std::optional<std::string> remembered_asset(const struct stat& info) {
    std::lock_guard lock(g_mutex);
    drop_stale(Clock::now());
    for (const Kept& k : g_kept) {
        if (same_file(k, info)) return k.json;
    }
    return std::nullopt;
}

void remember_asset(const struct stat& info, const std::string& json) {
    if (json.size() > kMaxKeptBytes) return;
    if (info.st_mtim.tv_sec > std::time(nullptr) - kSettledSeconds) return;
    std::lock_guard lock(g_mutex);
    const Clock::time_point now = Clock::now();
    drop_stale(now);
    std::size_t total = json.size();
    for (const Kept& k : g_kept) total += k.json.size();
    while (!g_kept.empty() && total > kMaxKeptBytes) {
        total -= g_kept.front().json.size();
        g_kept.pop_front();
    }
    g_kept.push_back({info.st_dev, info.st_ino, info.st_size, info.st_mtim, now, json});
}

}  // namespace tl::files
