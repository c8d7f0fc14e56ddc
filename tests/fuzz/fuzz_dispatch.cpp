// Feeds arbitrary command names and argument texts to the dispatcher. Bodies
// here only echo their arguments, so the fuzzer explores extraction and the
// answer writer without touching files or launching anything. Every call must
// produce one answer whose JSON form is valid JSON, and a body may run only
// with every declared argument present and typed.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "services/commands/command_table.h"

namespace {

using tl::commands::Answer;
using tl::commands::Args;
using tl::commands::ArgType;
using tl::commands::CallContext;
using tl::commands::CommandTable;

const CommandTable& table() {
    static const CommandTable t = [] {
        CommandTable t;
        t.add("read_md", {{"path", ArgType::Path}}, [](const Args& a, const CallContext&) {
            auto bytes = std::make_shared<tl::commands::Bytes>(a.str("path").begin(), a.str("path").end());
            return Answer::ok_bytes(bytes);
        });
        t.add("open_external", {{"url", ArgType::String}},
              [](const Args& a, const CallContext&) { return Answer::error("refused: " + a.str("url")); });
        t.add("set_pin", {{"on", ArgType::Boolean}}, [](const Args& a, const CallContext&) {
            return Answer::ok_json(a.boolean("on") ? "true" : "false");
        });
        t.add("mark_opened", {}, [](const Args&, const CallContext&) { return Answer::ok_json("null"); });
        return t;
    }();
    return t;
}

constexpr std::string_view kNames[] = {"read_md", "open_external", "set_pin", "mark_opened"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first byte picks a known name most of the time, or takes the text
    // up to the first newline as the name.
    std::string_view name;
    std::string_view args = rest;
    if (data[0] < 0xC0) {
        name = kNames[data[0] % std::size(kNames)];
    } else {
        const auto nl = rest.find('\n');
        name = rest.substr(0, nl);
        args = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    const Answer answer = table().dispatch(name, args, CallContext{"main"});
    const std::string json = answer.to_json();
    if (!nlohmann::json::accept(json)) std::abort();
    if (!answer.ok() && answer.message.empty()) std::abort();
    return 0;
}
