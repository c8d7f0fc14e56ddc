// What a path may hand to the page: the kernel's own files are no documents,
// and an image is known by its first bytes, not by its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tl::files {

// True for files of the kernel's interfaces (/proc, /sys, /dev and the file
// systems behind them wherever they are mounted): they look like regular
// files of size 0 and hold the program's environment, memory maps and the
// like. Symbolic links are followed.
bool is_system_file(const std::string& path);

// How long after a write a file's last-write time may still not have moved
// for a later write: a clock tick on local disks, seconds elsewhere.
long timestamp_settle_ms(const std::string& path);

// True when bytes begin as one of the image types the page shows: PNG, JPEG,
// GIF, WebP, BMP, ICO, AVIF, or SVG text.
bool looks_like_image(const std::vector<std::uint8_t>& bytes);

}  // namespace tl::files
