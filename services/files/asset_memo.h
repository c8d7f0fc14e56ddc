// The answers of the last few image reads, by the file they came from: a
// document that names one image through many paths or links (forty links to
// one 30 MB file, say) has it read and encoded once, not forty times. Each
// kept answer has a name of its own, which the host hands the page with it, so
// the page can be told "the same as before" instead of being sent it again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace tl::files {

struct KeptAsset {
    std::string name;  // unique in this process
    std::shared_ptr<const std::string> base64;
};

// The answer read from the file info describes, if one is kept that is still
// fresh: same device, inode, size and last-write time.
std::optional<KeptAsset> remembered_asset(const struct stat& info);

// Keeps base64, the answer for the file info describes, for a few seconds and
// answers its name; nullopt when it is not kept (too large, or written so
// recently that it may be written again without its last-write time moving:
// within `settle_ms`, the file system's timestamp granularity).
std::optional<KeptAsset> remember_asset(const struct stat& info, std::shared_ptr<const std::string> base64,
                                        long settle_ms);

}  // namespace tl::files
