#include "host/gtk/host_ops.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/gtk/dialog.h"
#include "host/gtk/trace.h"
#include "host/gtk/window.h"

namespace tl::host::gtk {
namespace {

using nlohmann::json;
using Op = void (*)(GtkHostWindow&, const json& args, Reply reply);

void answer(Reply& reply, const Status& st) {
    if (st)
        reply.json("null");
    else
        reply.error(st.error());
}

void op_show(GtkHostWindow& w, const json&, Reply reply) {
    // Its page has drawn its first screen: told apart, in a trace, from a show
    // by the program's own fallback.
    trace(("revealed " + w.label()).c_str());
    answer(reply, w.show());
}
void op_set_focus(GtkHostWindow& w, const json&, Reply reply) {
    answer(reply, w.set_focus());
}

void op_set_title(GtkHostWindow& w, const json& args, Reply reply) {
    auto it = args.find("title");
    if (it == args.end() || !it->is_string()) return reply.error("set_title needs a string \"title\"");
    answer(reply, w.set_title(it->get<std::string>()));
}

void op_set_theme(GtkHostWindow& w, const json& args, Reply reply) {
    auto it = args.find("theme");
    if (it == args.end() || it->is_null()) return answer(reply, w.set_theme(std::nullopt));
    if (!it->is_string()) return reply.error("set_theme needs \"theme\": \"dark\", \"light\" or null");
    answer(reply, w.set_theme(it->get<std::string>()));
}

void op_until_in_use(GtkHostWindow& w, const json&, Reply reply) {
    w.until_in_use(std::move(reply));
}

void op_open_dialog(GtkHostWindow& w, const json&, Reply reply) {
    open_markdown_dialog(w, std::move(reply));
}

const std::map<std::string_view, Op>& ops() {
    static const std::map<std::string_view, Op> table{
        {"show", op_show},           {"set_focus", op_set_focus},     {"set_title", op_set_title},
        {"set_theme", op_set_theme}, {"open_dialog", op_open_dialog}, {"until_in_use", op_until_in_use},
    };
    return table;
}

}  // namespace

void run_host_op(GtkHostWindow& window, const std::string& name, const std::string& args_json, Reply reply) {
    auto it = ops().find(name);
    if (it == ops().end()) return reply.error("host operation not allowed: " + name);
    json args = args_json.empty() ? json::object() : json::parse(args_json, nullptr, false);
    if (!args.is_object()) return reply.error("host operation " + name + ": the arguments must be an object");
    it->second(window, args, std::move(reply));
}

}  // namespace tl::host::gtk
