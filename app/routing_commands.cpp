#include "app/routing_commands.h"

#include "app/args.h"

namespace tl::app {

using commands::Answer;

void register_routing_commands(commands::CommandTable& table, Records& records,
                               std::vector<std::string> own_args, std::function<void()> on_opened) {
    table.add("take_open_path", {}, [&records](const commands::Args&, const commands::CallContext& ctx) {
        auto path = records.pending.take(ctx.window_label);
        return path ? Answer::ok_path(*path) : Answer::ok_json("null");
    });
    table.add(
        "mark_opened", {},
        [&records, on_opened = std::move(on_opened)](const commands::Args&, const commands::CallContext&) {
            records.opened.store(true);
            if (on_opened) on_opened();
            return Answer::ok_json("null");
        });
    // Asked afresh on every call: the answer follows files appearing and
    // disappearing while the program runs.
    table.add("cli_file", {}, [args = own_args](const commands::Args&, const commands::CallContext&) {
        auto path = first_file_argument(args);
        return path ? Answer::ok_path(*path) : Answer::ok_json("null");
    });
    // The document the command line asked for when none of its arguments names
    // a regular file: the page reads it to say why it cannot be opened.
    table.add("cli_rejected", {},
              [args = std::move(own_args)](const commands::Args&, const commands::CallContext&) {
                  auto named = first_file_argument(args) ? std::nullopt : first_named_argument(args);
                  return named ? Answer::ok_path(*named) : Answer::ok_json("null");
              });
}

}  // namespace tl::app
