// The one table of backend commands the reader page may call, and its dispatch.
//
// A command is registered with its name, its argument keys with their JSON
// types, and a body. Dispatch selects by exact name, extracts and type-checks
// every argument before the body runs, and produces exactly one Answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tl::commands {

// Path: a JSON string in the path form of path_text.h, handed to the body as
// the path's bytes. String: text that must be valid UTF-8.
enum class ArgType { String, Path, Boolean };

struct ArgSpec {
    std::string key;
    ArgType type;
};

// Arguments after extraction: every declared key is present with its type.
class Args {
public:
    const std::string& str(const std::string& key) const { return strings_.at(key); }
    bool boolean(const std::string& key) const { return booleans_.at(key); }

    void set(const std::string& key, std::string v) { strings_[key] = std::move(v); }
    void set(const std::string& key, bool v) { booleans_[key] = v; }

private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, bool> booleans_;
};

// Who is calling: the label of the window whose page made the call.
struct CallContext {
    std::string window_label;
};

using Bytes = std::vector<std::uint8_t>;

// The one answer to a call.
//   Ok with json:   a JSON result text (null, a number, a string literal, ...)
//   Ok with bytes:  a byte result; its JSON form is an array of integers 0-255
//   Ok with text:   a string result kept as it is (a rendered document): a
//                   host may hand it over without writing it as JSON first;
//                   its JSON form is the string literal
//   Error:          the command's own message
//   Rejected:       the bridge's own message (unknown name, missing key,
//                   wrong type); the body did not run
struct Answer {
    enum class Kind { Ok, Error, Rejected };
    Kind kind = Kind::Ok;
    std::string json = "null";
    std::shared_ptr<const Bytes> bytes;
    std::shared_ptr<const std::string> text;
    std::string message;
    // The name under which the backend keeps this text for a while (an image
    // read for several paths): a host that sent the text under this name may
    // answer "the same as" instead of sending it again.
    std::string kept_name;

    static Answer ok_json(std::string json_text);
    // A string result, written as a JSON string literal.
    static Answer ok_string(const std::string& text);
    // A long string result, kept as it is (see "Ok with text").
    static Answer ok_text(std::string text);
    static Answer ok_text(std::shared_ptr<const std::string> text);
    // A path result, written as a JSON string in the path form (path_text.h).
    static Answer ok_path(std::string_view path);
    static Answer ok_bytes(std::shared_ptr<const Bytes> b);
    static Answer error(std::string msg);
    static Answer rejected(std::string msg);

    bool ok() const { return kind == Kind::Ok; }
    // The answer as JSON text: the result, or the message as a JSON string.
    std::string to_json() const;
};

using Body = std::function<Answer(const Args&, const CallContext&)>;

// Where a body may run. Anywhere: it uses nothing but its arguments and the
// files they name, so a host may run it off its event-loop thread and keep
// its windows answering while a long one works (a large document rendering).
enum class Runs { OnLoop, Anywhere };

class CommandTable {
public:
    // Registers a command. A duplicate name throws std::logic_error.
    void add(std::string name, std::vector<ArgSpec> args, Body body, Runs runs = Runs::OnLoop);

    bool has(std::string_view name) const;
    // False for an unknown name: its refusal is answered on the loop.
    bool runs_anywhere(std::string_view name) const;

    // args_json is the JSON text of the argument object; empty text or "null"
    // stands for no arguments.
    Answer dispatch(std::string_view name, std::string_view args_json, const CallContext& ctx) const;

private:
    struct Entry {
        std::vector<ArgSpec> args;
        Body body;
        Runs runs;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace tl::commands
