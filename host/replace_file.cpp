/*
 * Writes the text to a temporary file beside the target, forces it to disk and renames it over the
 * target, so whoever opens the target gets the old content or the new. A step that fails ends the
 * call with a text naming the path and the system's reason.
 */
#include "host/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tl::host {
namespace {

std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string replace_file(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return file.parent_path().string() + ": " + ec.message();

    // In the target's own folder, because rename cannot cross file systems; the process id keeps
    // two running processes off each other's temporary file.
    const std::string tmp = file.string() + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno_text(tmp);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so done advances by n and the next round sends the
    // rest.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Built before close and unlink, which may overwrite errno.
            std::string err = errno_text(tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += static_cast<std::size_t>(n);
    }
    // The rename must not expose a file whose data is still only in the page
    // cache: after a crash the reader would find it empty.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        std::string err = errno_text(tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        std::string err = errno_text(file.string());
        ::unlink(tmp.c_str());
        return err;
    }
    return {};
}

}  // namespace tl::host
