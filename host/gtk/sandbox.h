// The web process, which parses and lays out untrusted documents, runs in the
// engine's bubblewrap sandbox: no user files, no network, no session bus
// beyond a filtered proxy. Where the sandbox cannot start (no user namespaces,
// bwrap missing) the engine would abort on its first web process, so we probe
// first and run without it, saying so once.
#pragma once

#include <string>

#include "host/gtk/compat.h"

namespace tl::host::gtk {

// Starts checking, in the background, whether the sandbox can start here.
// Call as early as possible; enable_web_sandbox waits for the answer.
void start_sandbox_probe();

// Turns the sandbox on for every web process of the context when it can
// start; `extensions` (may be empty) is the web process part's folder, which
// the sandbox must be able to read. Call before the first view loads.
void enable_web_sandbox(WebKitWebContext* context, const std::string& extensions);

}  // namespace tl::host::gtk
