// The document named on the command line, rendered while the window and its
// page start up. The page reads the same file and asks for its render about a
// second later; when the text it sends is the text rendered here, the answer
// is ready (a megabyte takes the renderer a sixth of a second, ten take two).
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tl::services {

class RenderAhead {
public:
    RenderAhead() = default;
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;
    // Waits for a render still in progress.
    ~RenderAhead();

    // Reads path and renders it on a thread of its own; a file that cannot be
    // read, is over the size limit or is not UTF-8 is left to the page's own
    // route. Once per object: later calls are ignored.
    void start(const std::string& path);

    // The HTML of text when it is what was rendered ahead, waiting for a render
    // still in progress. Whatever was rendered is given away by the first call
    // either way: a page asks for its document once, and a stale render must
    // not stay in memory.
    std::optional<std::string> take(std::string_view text);

private:
    void render(const std::string& path);

    std::mutex mutex_;
    std::condition_variable finished_;
    bool started_ = false;
    bool running_ = false;
    std::optional<std::string> text_;
    std::string html_;
    std::thread thread_;
};

}  // namespace tl::services
