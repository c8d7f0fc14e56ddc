// The document file commands: a Markdown file's bytes, a file's stamp, an
// image as base64. Paths are used exactly as the page passes them; one holding
// a NUL is refused with an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/commands/command_table.h"

namespace tl::files {

inline constexpr std::uint64_t kDocumentLimit = 64ull * 1024 * 1024;
inline constexpr std::uint64_t kImageLimit = 32ull * 1024 * 1024;

// The file's bytes (a byte answer), or the message of the first failing check.
commands::Answer read_md(const std::string& path);

// Without reading the content: the message read_md would answer for path
// (or the system's text when the file cannot be opened for reading), or
// nothing when it would read it.
std::optional<std::string> read_md_refusal(const std::string& path);

// Last-write time in whole milliseconds since 1970 (0 before), or null when
// the file or a folder on its path does not exist.
commands::Answer file_stamp(const std::string& path);

// The file's bytes in standard base64 with padding, as a JSON string.
commands::Answer read_asset(const std::string& path);

}  // namespace tl::files
