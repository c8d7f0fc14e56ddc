// The document named on the command line, rendered while the window and its
// page start up. The page reads the same file and asks for its render about a
// second later; when the text it sends is the text rendered here, the answer
// is ready (a megabyte takes the renderer a sixth of a second, ten take two).
// A long document's page asks first for the render of its head, a shorter
// text, and then for the whole.
//
// A file past kRenderedAtOnce is left to the page: its page renders a head
// first and wants the whole only after the first screen, and rendering it
// ahead took a core from the web process while that started (a 1 MB open
// showed its first screen about 0.2 s later).
#pragma once

#include <condition_variable>
#include <cstdint>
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
    // still in progress. A text shorter than the file's (a head) waits only for
    // the file to be read, and leaves the render for the whole; any other text
    // gives it away, matched or not: a page asks for its document once, and a
    // stale render must not stay in memory.
    std::optional<std::string> take(std::string_view text);

    // The largest file rendered ahead: a page may ask for it whole first, and
    // it takes the renderer a few ms.
    static constexpr std::uintmax_t kRenderedAtOnce = 64 * 1024;

private:
    void render(const std::string& path);

    std::mutex mutex_;
    std::condition_variable finished_;
    bool started_ = false;
    bool running_ = false;
    bool read_ = false;  // text_ holds the file's text, or never will
    std::optional<std::string> text_;
    std::string html_;
    std::thread thread_;
};

}  // namespace tl::services
