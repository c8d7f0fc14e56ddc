/*
 * Connects three page commands to the snap and pin functions. Each body looks up the calling
 * window by its label, makes one placement call and turns the result into an Answer. They are
 * registered with the default Runs::OnLoop, as they work on live windows.
 */
#include "placement/placement_commands.h"

#include <string>

#include "placement/snap.h"

namespace tl::placement {

namespace {

using commands::Answer;
using commands::Args;
using commands::ArgType;
using commands::CallContext;

// The calling window, or the answer to give when it is gone (closed between
// the page's call and its dispatch).
template <class Act>
Answer with_calling_window(host::Host& host, const CallContext& ctx, Act act) {
    // Holding the shared pointer here keeps the window alive until `act` returns.
    host::WindowPtr window = host.window(ctx.window_label);
    if (!window) return Answer::error("找不到窗口：" + ctx.window_label);
    return act(*window);
}

}  // namespace

void register_placement_commands(commands::CommandTable& table, WinFxMap& map, host::Host& host) {
    table.add("snap_to", {{"side", ArgType::String}},
              [&map, &host](const Args& args, const CallContext& ctx) {
                  return with_calling_window(host, ctx, [&](host::Window& window) {
                      // Dispatch has checked only that `side` is a string: "middle" gets this far
                      // and comes back as an Error, not as Rejected.
                      auto side = snap_to(map, window, args.str("side"));
                      return side ? Answer::ok_string(*side) : Answer::error(side.error());
                  });
              });

    table.add("snap_clear", {}, [&map, &host](const Args&, const CallContext& ctx) {
        return with_calling_window(host, ctx, [&](host::Window& window) {
            auto cleared = snap_clear(map, window);
            return cleared ? Answer::ok_string("none") : Answer::error(cleared.error());
        });
    });

    table.add("set_pin", {{"on", ArgType::Boolean}}, [&host](const Args& args, const CallContext& ctx) {
        return with_calling_window(host, ctx, [&](host::Window& window) {
            auto pinned = set_pin(window, args.boolean("on"));
            if (!pinned) return Answer::error(pinned.error());
            // ok_json takes finished JSON text, so the page receives a boolean; ok_string would
            // send the quoted string "true".
            return Answer::ok_json(*pinned ? "true" : "false");
        });
    });
}

}  // namespace tl::placement
