// Writing a small state file so that a crash at any moment leaves either the
// old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <string>

namespace tl::host {

// Replaces file with text (temporary file, fsync, rename), creating its folder
// first. Answers "" on success, else what failed.
std::string replace_file(const std::filesystem::path& file, const std::string& text);

}  // namespace tl::host
