// The theme the page showed last, kept across runs in a one-word file, so a
// window can open filled with that theme's background before its page has
// drawn: a reader of the dark theme never sees a white window first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tl::host {

class ThemeMemory {
public:
    explicit ThemeMemory(std::filesystem::path file) : file_(std::move(file)) {}

    // Reads the file; anything but "dark" or "light" counts as nothing kept.
    void load();
    // Whether the last theme was dark; none when nothing is kept.
    std::optional<bool> dark() const { return dark_; }
    // Keeps the theme; writes only when it changed. Answers "" or what failed.
    std::string remember(bool dark);

private:
    std::filesystem::path file_;
    std::optional<bool> dark_;
};

}  // namespace tl::host
