/*
 * Stores and removes paths under one mutex, so each stored path reaches at most one taker.
 */
#include "app/records.h"

namespace tl::app {

void Pending::store(const std::string& label, std::string path) {
    std::lock_guard lock(mutex_);
    paths_[label] = std::move(path);
}

std::optional<std::string> Pending::take(const std::string& label) {
    std::lock_guard lock(mutex_);
    auto it = paths_.find(label);
    if (it == paths_.end()) return std::nullopt;
    // Moved out first, because erase destroys the element.
    std::string path = std::move(it->second);
    paths_.erase(it);
    return path;
}

}  // namespace tl::app
