// Feeds arbitrary bytes as a file name through the bridge's path form: the
// JSON string the page receives, sent back as a path argument, must reach the
// command body as the same bytes. That includes NUL, which the bodies refuse
// themselves: the bridge must not cut the name at it.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/commands/command_table.h"
#include "services/commands/path_text.h"

namespace {

using tl::commands::Answer;
using tl::commands::Args;
using tl::commands::ArgType;
using tl::commands::CallContext;
using tl::commands::CommandTable;

std::string seen;

const CommandTable& table() {
    static const CommandTable t = [] {
        CommandTable t;
        t.add("read_md", {{"path", ArgType::Path}}, [](const Args& a, const CallContext&) {
            seen = a.str("path");
            return Answer::ok_json("null");
        });
        return t;
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string literal = tl::commands::path_to_json(path);
    if (!nlohmann::json::accept(tl::commands::mark_raw_bytes(literal))) std::abort();

    seen.clear();
    const Answer answer = table().dispatch("read_md", "{\"path\":" + literal + "}", CallContext{"main"});
    if (!answer.ok() || seen != path) std::abort();

    return 0;
}
