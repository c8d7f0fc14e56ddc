// The program's own origin, tallowen://app/: the embedded page assets, and
// byte answers handed to the page once under a one-time token.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "host/gtk/compat.h"
#include "services/commands/command_table.h"

namespace tl::host::gtk {

// Byte answers waiting for the page to fetch them. Binary travels far faster
// as a fetched ArrayBuffer than as JSON or as a script value, so a byte answer
// is parked here and the page receives only its address.
class ByteStore {
public:
    // Parks bytes and answers the address the page fetches them from, once.
    std::string put(std::shared_ptr<const commands::Bytes> bytes);
    // Removes and answers the bytes parked under token, or null.
    std::shared_ptr<const commands::Bytes> take(const std::string& token);

private:
    struct Entry {
        std::shared_ptr<const commands::Bytes> bytes;
        std::chrono::steady_clock::time_point parked;
    };
    // A page that never fetches (closed mid-call) must not pin memory forever.
    void drop_stale();
    std::map<std::string, Entry> entries_;
};

// Serves tallowen://app/ in this context and marks the scheme secure, so the
// page's modules and fetch() behave as on an https origin.
void register_app_scheme(WebKitWebContext* context, ByteStore& store);

}  // namespace tl::host::gtk
