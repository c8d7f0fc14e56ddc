// Where a later launch's document goes: into the main window while no window
// has shown one, otherwise into a new document window doc-N, cascaded from the
// main window's corner.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/records.h"
#include "host/host.h"

namespace tl::app {

inline constexpr std::chrono::milliseconds kDelayedShow{1500};
// How long after a document opens the next window is made ready: after the
// window's first screen, which the spare's web process would slow.
inline constexpr std::chrono::milliseconds kSpareAfter{3000};
// How long after a window kept ready is put to use the next one is made: the
// used window's page was loaded, so its first screen comes within half a
// second even of a megabyte, and a second later launch a few seconds after the
// first found its window still loading three seconds after it.
inline constexpr std::chrono::milliseconds kSpareAfterUse{1000};
inline constexpr std::int32_t kCascadeStep = 26;
inline constexpr std::uint64_t kCascadeCycle = 5;

// The cascade offset of document window N from the main window's corner, on
// each axis: doc-1 at 26, ..., doc-4 at 104, doc-5 at 0, doc-6 at 26 again.
constexpr std::int32_t cascade_offset(std::uint64_t n) {
    return static_cast<std::int32_t>(n % kCascadeCycle) * kCascadeStep;
}

class Routing {
public:
    // on_window_created installs the placement watcher on a new document
    // window. host, records and log must outlive this object.
    Routing(host::Host& host, Records& records, std::function<void(host::WindowPtr)> on_window_created,
            std::ostream& log);

    // A later launch: its argument list (program path first) and working
    // directory, against which a relative name is resolved (the same name
    // typed in another folder means another file). Event-loop thread.
    void hand_over(const std::vector<std::string>& args, const std::string& cwd);

    // Restores, shows and focuses "main", ignoring failures.
    void bring_main_forward();

    // Opens path in doc-N, the window kept ready if there is one, else a new
    // one; starts its delayed show (without focus) and, a little later
    // (kSpareAfterUse after a window kept ready, else kSpareAfter), makes the
    // next window ready.
    void open_document_window(const std::string& path);

    // A window has opened a document (the page's mark_opened): from now on
    // a later launch's document gets a window of its own, so one is made
    // ready a little later, if none is ready or on its way.
    void document_opened();

    // Makes doc-N ahead of need, in standby: the next later launch finds its
    // page loaded instead of waiting for a web process and the page to start.
    // One at a time; nothing when one is ready already.
    void prepare_spare();

private:
    // Makes the next window ready after delay, or sooner when already due.
    void prepare_spare_soon(std::chrono::milliseconds delay);
    host::WindowPtr take_spare();
    std::optional<host::Point> cascade_position(std::uint64_t n);

    host::Host& host_;
    Records& records_;
    std::function<void(host::WindowPtr)> on_window_created_;
    std::ostream& log_;
    std::string spare_;  // the label of the window in standby, if any
    // When prepare_spare is posted to run, if it is and has not run yet.
    std::optional<std::chrono::steady_clock::time_point> spare_due_;
};

}  // namespace tl::app
