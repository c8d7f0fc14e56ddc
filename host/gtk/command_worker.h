// One thread beside the event loop for the commands that may run anywhere
// (rendering a document, reading a file): while a large document renders, the
// window still redraws and the page's own files are still served, so the
// libraries the document needs load meanwhile instead of after it.
#pragma once

#include <glib.h>

#include <functional>

#include "services/commands/command_table.h"

namespace tl::host::gtk {

class CommandWorker {
public:
    using Work = std::function<commands::Answer()>;
    using Done = std::function<void(commands::Answer)>;

    CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;
    // Waits for the command under way; answers still queued are dropped.
    ~CommandWorker();

    // Runs work on the worker thread, one at a time in the order given, and
    // then done with its answer on the event-loop thread. Without a thread
    // (it could not be started) both run here and now.
    void run(Work work, Done done);

private:
    GThreadPool* pool_ = nullptr;
};

}  // namespace tl::host::gtk
