// The window-state store: the geometry each window last had, by label, kept
// in one JSON file across runs.
//
// Sizes and positions are in the toolkit's logical units: the position is the
// frame's top-left corner, the size the client area. A missing, empty or
// corrupt file reads as "no stored state"; a write replaces the file whole
// (temporary file + rename), so a crash never leaves half a file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tl::host {

struct WindowState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

class WindowStateStore {
public:
    explicit WindowStateStore(std::filesystem::path file) : file_(std::move(file)) {}

    // Reads the file; anything unreadable leaves the store empty. Entries that
    // are not objects of the expected shape are skipped one by one.
    void load();

    std::optional<WindowState> find(const std::string& label) const;
    void put(const std::string& label, const WindowState& state) { states_[label] = state; }

    // Writes every entry, atomically. Answers an error text, or empty on success.
    std::string save() const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::map<std::string, WindowState> states_;
};

}  // namespace tl::host
