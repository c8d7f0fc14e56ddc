/*
 * Turns an operation name and JSON arguments from the page into a call on the window. run_host_op
 * looks the name up in a fixed table, parses the arguments once, and hands the handler a JSON
 * object together with the Reply. Handlers check their own fields before touching the window, then
 * answer at once or move the Reply on to code that answers later.
 */
#include "host/gtk/host_ops.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/gtk/clipboard.h"
#include "host/gtk/dialog.h"
#include "host/gtk/trace.h"
#include "host/gtk/window.h"

namespace tl::host::gtk {
namespace {

using nlohmann::json;
using Op = void (*)(GtkHostWindow&, const json& args, Reply reply);

// Turns a Status into the page's answer: success carries no value, so it goes out as the JSON text
// null, and failure passes on the status's own error.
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
    // A missing theme and an explicit null mean the same: both pass nullopt, while a string goes
    // on unchecked for set_theme to judge.
    if (it == args.end() || it->is_null()) return answer(reply, w.set_theme(std::nullopt));
    if (!it->is_string()) return reply.error("set_theme needs \"theme\": \"dark\", \"light\" or null");
    answer(reply, w.set_theme(it->get<std::string>()));
}

void op_until_in_use(GtkHostWindow& w, const json&, Reply reply) {
    // The Reply moves into the window, so this handler returns without having answered.
    w.until_in_use(std::move(reply));
}

void op_open_dialog(GtkHostWindow& w, const json&, Reply reply) {
    open_markdown_dialog(w, std::move(reply));
}

// A count or an index the page sent: a whole number, not negative.
bool whole_number(const json& args, const char* name, std::uint64_t& out) {
    auto it = args.find(name);
    // The parser stores 3 as unsigned, -1 as signed and 3.0 as a float, so only the first passes.
    // On failure out keeps its old value.
    if (it == args.end() || !it->is_number_unsigned()) return false;
    out = it->get<std::uint64_t>();
    return true;
}

// A long copy comes in parts (host/clipboard_parts.h): {copy, index, text}
// for each, then {copy, parts} to put the whole on the clipboard.
void op_clipboard_part(GtkHostWindow& w, const json& args, Reply reply) {
    std::uint64_t copy = 0;
    std::uint64_t index = 0;
    auto text = args.find("text");
    if (!whole_number(args, "copy", copy) || !whole_number(args, "index", index) || text == args.end() ||
        !text->is_string())
        return reply.error("clipboard_part needs \"copy\", \"index\" and a string \"text\"");
    // get_ref lends the string held in args, so a long part is not copied just to be passed along.
    if (!w.clipboard_parts().add(copy, index, text->get_ref<const std::string&>()))
        return reply.error("clipboard_part: a part out of order");
    reply.json("null");
}

void op_clipboard_text(GtkHostWindow& w, const json& args, Reply reply) {
    std::uint64_t copy = 0;
    std::uint64_t parts = 0;
    if (!whole_number(args, "copy", copy) || !whole_number(args, "parts", parts))
        return reply.error("clipboard_text needs \"copy\" and \"parts\"");
    auto text = w.clipboard_parts().take(copy, parts);
    if (!text) return reply.error("clipboard_text: the copy is not whole");
    if (!own_clipboard_text(std::move(*text))) return reply.error("clipboard_text: the clipboard refused it");
    reply.json("null");
}

// Built on the first call and kept from then on. The keys view string literals, which live as long
// as the program; a key made from a temporary string would dangle.
const std::map<std::string_view, Op>& ops() {
    static const std::map<std::string_view, Op> table{
        {"show", op_show},
        {"set_focus", op_set_focus},
        {"set_title", op_set_title},
        {"set_theme", op_set_theme},
        {"open_dialog", op_open_dialog},
        {"until_in_use", op_until_in_use},
        {"clipboard_part", op_clipboard_part},
        {"clipboard_text", op_clipboard_text},
    };
    return table;
}

}  // namespace

void run_host_op(GtkHostWindow& window, const std::string& name, const std::string& args_json, Reply reply) {
    auto it = ops().find(name);
    if (it == ops().end()) return reply.error("host operation not allowed: " + name);
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so fails the next check. Empty text counts as {}, so an operation without
    // arguments can be sent bare.
    json args = args_json.empty() ? json::object() : json::parse(args_json, nullptr, false);
    if (!args.is_object()) return reply.error("host operation " + name + ": the arguments must be an object");
    it->second(window, args, std::move(reply));
}

}  // namespace tl::host::gtk
