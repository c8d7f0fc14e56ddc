/*
 * Binds five command names to the services that do the work: each entry declares its arguments,
 * and its body passes them on and returns an Answer. Reading and asset commands go straight to the
 * files service, while render_md first asks ahead for a finished render. The table keeps ahead as
 * a bare pointer inside the body, so that object must outlive the table's last dispatch.
 */
#include "services/service_commands.h"

#include <utility>

#include "services/files/file_commands.h"
#include "services/render/render_md.h"

namespace tl::services {

using commands::Answer;
using commands::Args;
using commands::ArgType;
using commands::CallContext;
using commands::Runs;

void register_service_commands(commands::CommandTable& table, links::UriLauncher launch, RenderAhead* ahead) {
    table.add(
        "read_md", {{"path", ArgType::Path}},
        [](const Args& args, const CallContext&) { return files::read_md(args.str("path")); },
        Runs::Anywhere);
    table.add(
        "file_stamp", {{"path", ArgType::Path}},
        [](const Args& args, const CallContext&) { return files::file_stamp(args.str("path")); },
        Runs::Anywhere);
    table.add(
        "read_asset", {{"path", ArgType::Path}},
        [](const Args& args, const CallContext&) { return files::read_asset(args.str("path")); },
        Runs::Anywhere);
    // The one entry added without Runs::Anywhere, so it keeps the table's default for where a body
    // runs.
    table.add("open_external", {{"url", ArgType::String}},
              [launch = std::move(launch)](const Args& args, const CallContext&) {
                  return links::open_external(args.str("url"), launch);
              });
    table.add(
        "render_md", {{"text", ArgType::String}},
        [ahead](const Args& args, const CallContext&) {
            const std::string& text = args.str("text");
            // take may block until the early render is done.
            if (auto html = ahead ? ahead->take(text) : std::nullopt)
                return Answer::ok_text(std::move(*html));
            return Answer::ok_text(render::render_md(text));
        },
        Runs::Anywhere);
}

}  // namespace tl::services
