// The answers of the last few image reads, by the file they came from: a
// document that names one image through many paths or links (forty links to
// one 30 MB file, say) has it read and encoded once, not forty times.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

namespace tl::files {

// An answer read from the file info describes, if one is kept that is still
// fresh: same device, inode, size and last-write time.
std::optional<std::string> remembered_asset(const struct stat& info);

// Keeps json, the answer for the file info describes, for a few seconds.
void remember_asset(const struct stat& info, const std::string& json);

}  // namespace tl::files
