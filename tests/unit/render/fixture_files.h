// Reading the render fixtures: Markdown in, expected HTML out, side by side in
// tests/fixtures/render/.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tl::test {

inline std::filesystem::path render_fixture_dir() {
    return std::filesystem::path(TL_SOURCE_DIR) / "tests" / "fixtures" / "render";
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The .md files directly in dir, sorted so failures come in a stable order.
inline std::vector<std::filesystem::path> markdown_files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace tl::test
