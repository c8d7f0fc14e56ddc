/*
 * Turns the map of window states into one JSON object keyed by label, and back. load replaces what
 * is in memory with the entries that pass parse_state, so it has to run before the first put or it
 * would drop that state. save writes the whole map, so an entry load skipped is gone from the file
 * after the next save.
 */
#include "host/window_state.h"

#include "host/replace_file.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tl::host {
namespace {

using nlohmann::json;

// A window state record from one JSON object, or nothing when a field is
// missing or of the wrong type, or a size is not positive.
std::optional<WindowState> parse_state(const json& j) {
    if (!j.is_object()) return std::nullopt;
    // A number written as 10.0 is refused too, since the parser keeps it as a float.
    auto integer = [&](const char* key, std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        std::int64_t v = it->get<std::int64_t>();
        if (v < lo || v > hi) return std::nullopt;
        return v;
    };
    // Unlike the geometry, a missing or mistyped flag doesn't discard the record; it takes the
    // fallback.
    auto flag = [&](const char* key, bool fallback) {
        auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    // The bound is 1048576, and sizes start at 1, so the casts below lose nothing.
    constexpr std::int64_t kCoord = 1 << 20;  // far beyond any screen, well inside int32
    auto x = integer("x", -kCoord, kCoord);
    auto y = integer("y", -kCoord, kCoord);
    auto w = integer("width", 1, kCoord);
    auto h = integer("height", 1, kCoord);
    if (!x || !y || !w || !h) return std::nullopt;
    WindowState s;
    s.x = static_cast<std::int32_t>(*x);
    s.y = static_cast<std::int32_t>(*y);
    s.width = static_cast<std::uint32_t>(*w);
    s.height = static_cast<std::uint32_t>(*h);
    s.maximized = flag("maximized", false);
    s.visible = flag("visible", true);
    s.decorations = flag("decorations", true);
    s.fullscreen = flag("fullscreen", false);
    return s;
}

json to_json(const WindowState& s) {
    return json{{"x", s.x},
                {"y", s.y},
                {"width", s.width},
                {"height", s.height},
                {"maximized", s.maximized},
                {"visible", s.visible},
                {"decorations", s.decorations},
                {"fullscreen", s.fullscreen}};
}

}  // namespace

void WindowStateStore::load() {
    states_.clear();
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
    // next check leaves the store empty.
    json doc = json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return;
    for (const auto& [label, value] : doc.items()) {
        if (auto s = parse_state(value)) states_[label] = *s;
    }
}

std::optional<WindowState> WindowStateStore::find(const std::string& label) const {
    auto it = states_.find(label);
    if (it == states_.end()) return std::nullopt;
    return it->second;
}

std::string WindowStateStore::save() const {
    // Starting from an object makes an empty store write {} and not null.
    json doc = json::object();
    for (const auto& [label, s] : states_) doc[label] = to_json(s);
    const std::string text = doc.dump(2) + "\n";

    return replace_file(file_, text);
}

}  // namespace tl::host
