#include "services/files/file_kinds.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace tl::files {
namespace {

// File systems whose files are views of the kernel, not stored data.
constexpr long kKernelFileSystems[] = {
    PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEVPTS_SUPER_MAGIC, DEBUGFS_MAGIC, SECURITYFS_MAGIC,
    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, TRACEFS_MAGIC,      BPF_FS_MAGIC,  0x62656570 /* configfs */,
    EFIVARFS_MAGIC,     PSTOREFS_MAGIC,
};

constexpr std::string_view kKernelFolders[] = {"/proc/", "/sys/", "/dev/"};

// Local file systems that keep last-write times to the kernel's clock tick;
// others (FAT's two seconds, network file systems) may keep coarser ones.
constexpr long kFineTimestampFileSystems[] = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC,       BTRFS_SUPER_MAGIC,    TMPFS_MAGIC,
    F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC, 0x2FC12FC1 /* zfs */,
};

bool starts_with(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view prefix) {
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// SVG is text: after an optional byte-order mark, white space, an XML
// declaration, comments or a doctype, an <svg element must begin early.
bool looks_like_svg(const std::vector<std::uint8_t>& bytes) {
    const std::size_t head = bytes.size() < 4096 ? bytes.size() : 4096;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), head);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '<') return false;
    return text.find("<svg") != std::string_view::npos;
}

}  // namespace

bool is_system_file(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) == 0) {
        for (const long magic : kKernelFileSystems) {
            if (static_cast<long>(fs.f_type) == magic) return true;
        }
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return false;
    const std::string_view resolved(real.get());
    for (const std::string_view folder : kKernelFolders) {
        if (resolved.starts_with(folder)) return true;
    }
    return false;
}

long timestamp_settle_ms(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) == 0) {
        for (const long magic : kFineTimestampFileSystems) {
            if (static_cast<long>(fs.f_type) == magic) return 100;
        }
    }
    return 2000;
}

bool looks_like_image(const std::vector<std::uint8_t>& bytes) {
    if (starts_with(bytes, 0, "\x89PNG\r\n\x1A\n")) return true;
    if (starts_with(bytes, 0, "\xFF\xD8\xFF")) return true;
    if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return true;
    if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return true;
    if (starts_with(bytes, 0, "BM") && bytes.size() >= 26) return true;
    if (starts_with(bytes, 0, std::string_view("\0\0\1\0", 4)) && bytes.size() >= 22) return true;
    if (starts_with(bytes, 4, "ftypavif") || starts_with(bytes, 4, "ftypavis")) return true;
    return looks_like_svg(bytes);
}

}  // namespace tl::files
