// The shared records of the windowed program that routing owns: the paths
// waiting for their windows, whether a document was already opened, and the
// document-window counter. They live from start-up to exit and are never
// pruned; closing a window changes none of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tl::app {

// Window label → the document path waiting for that window's page. The lock
// is held for one store or removal only, never across a window call.
class Pending {
public:
    // A new path for a label replaces the earlier one.
    void store(const std::string& label, std::string path);
    // Removes and answers the label's path, or nothing.
    std::optional<std::string> take(const std::string& label);

private:
    std::mutex mutex_;
    std::map<std::string, std::string> paths_;
};

struct Records {
    Pending pending;
    // A window shows a document, or one is on its way to "main": the next
    // handed-over document gets a window of its own. Only ever becomes true.
    std::atomic<bool> opened{false};
    // Numbers of document windows; spent even when creating the window fails.
    std::atomic<std::uint64_t> next_document{1};
};

}  // namespace tl::app
