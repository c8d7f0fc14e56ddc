#include "services/files/file_commands.h"

#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/commands/system_error.h"
#include "services/files/asset_memo.h"
#include "services/files/file_kinds.h"
#include "services/files/read_whole.h"

namespace tl::files {

using commands::Answer;
using commands::system_error_text;

namespace {

constexpr const char* kDocumentTooLarge = "文件超过 64MB，拒绝加载";
constexpr const char* kImageTooLarge = "图片超过 32MB";
constexpr const char* kNotAFile = "不是文件：";
constexpr const char* kNotAnImage = "不是图片：";
// The system call would stop at the NUL and use a different, shorter path.
constexpr const char* kNulInPath = "路径中含有 NUL 字符";

bool has_nul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

// Metadata of the path with symbolic links followed, or the errno.
int stat_path(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0 ? 0 : errno;
}

Answer metadata_failure(const std::string& path, int error) {
    return Answer::error(path + ": " + system_error_text(error));
}

// The content could not be read after the metadata check passed. A file that
// grew past the limit since then is refused like one that was too large.
Answer read_failure(const ReadOutcome& read, const char* too_large_message) {
    if (read.kind == ReadOutcome::Kind::TooLarge) {
        return Answer::error(too_large_message);
    }
    return Answer::error(system_error_text(read.error));
}

// The checks a document passes before its content is read, in their order;
// info receives the metadata.
std::optional<std::string> document_refusal(const std::string& path, struct stat& info) {
    if (has_nul(path)) {
        return kNulInPath;
    }
    if (const int error = stat_path(path, info); error != 0) {
        return path + ": " + system_error_text(error);
    }
    if (!S_ISREG(info.st_mode) || is_system_file(path)) {
        return kNotAFile + path;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kDocumentLimit) {
        return kDocumentTooLarge;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read_md_refusal(const std::string& path) {
    struct stat info {};
    if (auto refusal = document_refusal(path, info)) {
        return refusal;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return system_error_text(errno);
    }
    ::close(fd);
    return std::nullopt;
}

Answer read_md(const std::string& path) {
    struct stat info {};
    if (auto refusal = document_refusal(path, info)) {
        return Answer::error(std::move(*refusal));
    }
    ReadOutcome read = read_whole(path, static_cast<std::size_t>(info.st_size), kDocumentLimit);
    if (read.kind != ReadOutcome::Kind::Ok) {
        return read_failure(read, kDocumentTooLarge);
    }
    return Answer::ok_bytes(std::make_shared<const commands::Bytes>(std::move(read.bytes)));
}

Answer file_stamp(const std::string& path) {
    if (has_nul(path)) {
        return Answer::error(kNulInPath);
    }
    struct stat info {};
    if (const int error = stat_path(path, info); error != 0) {
        // ENOTDIR: a component of the path is a file, so the path cannot exist.
        if (error == ENOENT || error == ENOTDIR) {
            return Answer::ok_json("null");
        }
        return Answer::error(system_error_text(error));
    }
    const struct timespec& written = info.st_mtim;
    if (written.tv_sec < 0) {
        return Answer::ok_json("0");
    }
    const std::uint64_t ms = static_cast<std::uint64_t>(written.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(written.tv_nsec) / 1'000'000u;
    return Answer::ok_json(std::to_string(ms));
}

namespace {

std::string base64_of(const std::vector<std::uint8_t>& bytes) {
    std::string text((bytes.size() / 3 + 1) * 4 + 4, '\0');
    gint state = 0;
    gint save = 0;
    gsize length = g_base64_encode_step(bytes.data(), bytes.size(), FALSE, text.data(), &state, &save);
    length += g_base64_encode_close(FALSE, text.data() + length, &state, &save);
    text.resize(length);
    return text;
}

// A kept answer is shared, not copied, and goes out under its name.
Answer kept_answer(const KeptAsset& kept) {
    Answer answer = Answer::ok_text(kept.base64);
    answer.kept_name = kept.name;
    return answer;
}

}  // namespace

Answer read_asset(const std::string& path) {
    if (has_nul(path)) {
        return Answer::error(kNulInPath);
    }
    struct stat info {};
    if (const int error = stat_path(path, info); error != 0) {
        return metadata_failure(path, error);
    }
    // Only stored images: a device, a pipe or a kernel file would hand the
    // page what the document has no business showing, or never end.
    if (!S_ISREG(info.st_mode) || is_system_file(path)) {
        return Answer::error(kNotAFile + path);
    }
    if (static_cast<std::uint64_t>(info.st_size) > kImageLimit) {
        return Answer::error(kImageTooLarge);
    }
    if (std::optional<KeptAsset> kept = remembered_asset(info)) {
        return kept_answer(*kept);
    }
    ReadOutcome read = read_whole(path, static_cast<std::size_t>(info.st_size), kImageLimit);
    if (read.kind != ReadOutcome::Kind::Ok) {
        return read_failure(read, kImageTooLarge);
    }
    if (!read.bytes.empty() && !looks_like_image(read.bytes)) {
        return Answer::error(kNotAnImage + path);
    }
    auto base64 = std::make_shared<const std::string>(base64_of(read.bytes));
    if (std::optional<KeptAsset> kept = remember_asset(info, base64, timestamp_settle_ms(path))) {
        return kept_answer(*kept);
    }
    return Answer::ok_text(std::move(base64));
}

}  // namespace tl::files
