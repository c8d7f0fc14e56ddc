#include "services/commands/command_table.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "services/commands/path_text.h"

namespace tl::commands {

namespace {

const char* type_name(ArgType type) {
    return type == ArgType::Boolean ? "a boolean" : "a string";
}

std::string in_backticks(std::string_view key) {
    std::string text = "`";
    text += key;
    text += '`';
    return text;
}

// Parses the argument object into out, or answers the bridge's refusal.
// Empty text and "null" mean "no arguments"; anything that is not a JSON
// object is refused.
std::optional<Answer> parse_arguments(std::string_view name, std::string_view args_json,
                                      nlohmann::json& out) {
    if (args_json.empty() || args_json == "null") {
        out = nlohmann::json::object();
        return std::nullopt;
    }
    // No exceptions: a parse failure (including invalid UTF-8 inside a
    // string) comes back as a discarded value.
    const std::string marked = mark_raw_bytes(args_json);
    out = nlohmann::json::parse(marked.begin(), marked.end(), nullptr, false);
    if (out.is_discarded()) {
        return Answer::rejected("invalid arguments for " + std::string(name) + ": not valid JSON");
    }
    if (out.is_null()) {
        out = nlohmann::json::object();
    }
    if (!out.is_object()) {
        return Answer::rejected("invalid arguments for " + std::string(name) + ": expected a JSON object");
    }
    return std::nullopt;
}

}  // namespace

void CommandTable::add(std::string name, std::vector<ArgSpec> args, Body body, Runs runs) {
    if (entries_.contains(name)) {
        throw std::logic_error("command registered twice: " + name);
    }
    // Each value is moved out of the parsed object, so a key may appear once.
    for (std::size_t i = 0; i < args.size(); ++i) {
        for (std::size_t j = i + 1; j < args.size(); ++j) {
            if (args[i].key == args[j].key) {
                throw std::logic_error("argument " + args[i].key + " declared twice for " + name);
            }
        }
    }
    entries_.emplace(std::move(name), Entry{std::move(args), std::move(body), runs});
}

bool CommandTable::has(std::string_view name) const {
    return entries_.find(name) != entries_.end();
}

bool CommandTable::runs_anywhere(std::string_view name) const {
    const auto found = entries_.find(name);
    return found != entries_.end() && found->second.runs == Runs::Anywhere;
}

Answer CommandTable::dispatch(std::string_view name, std::string_view args_json,
                              const CallContext& ctx) const {
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        return Answer::rejected("unknown command: " + std::string(name));
    }
    const Entry& entry = found->second;

    nlohmann::json object;
    if (std::optional<Answer> refused = parse_arguments(name, args_json, object)) {
        return std::move(*refused);
    }

    Args args;
    for (const ArgSpec& spec : entry.args) {
        const auto value = object.find(spec.key);
        if (value == object.end()) {
            return Answer::rejected("missing argument " + in_backticks(spec.key) + " for " +
                                    std::string(name));
        }
        if (spec.type != ArgType::Boolean && value->is_string()) {
            Unmarked text = unmark_raw_bytes(value->get_ref<const std::string&>());
            // Only a path may hold bytes that are not text.
            if (text.had_raw_bytes && spec.type == ArgType::String) {
                return Answer::rejected("invalid arguments for " + std::string(name) + ": not valid JSON");
            }
            args.set(spec.key, std::move(text.bytes));
        } else if (spec.type == ArgType::Boolean && value->is_boolean()) {
            args.set(spec.key, value->get<bool>());
        } else {
            return Answer::rejected("argument " + in_backticks(spec.key) + " of " + std::string(name) +
                                    " must be " + type_name(spec.type));
        }
    }

    // A body that throws still gets its one answer, and nothing escapes into
    // the host's C callbacks.
    try {
        return entry.body(args, ctx);
    } catch (const std::exception& e) {
        return Answer::error(std::string(name) + " failed: " + e.what());
    } catch (...) {
        return Answer::error(std::string(name) + " failed");
    }
}

}  // namespace tl::commands
