/*
 * Reads a file through a descriptor that closes itself on every return, into a buffer that never
 * grows past limit + 1 bytes. That extra byte tells content of exactly limit bytes from content
 * beyond it. The size hint only sets the first capacity; the end is where read returns 0.
 */
#include "services/files/read_whole.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "services/commands/huge_pages.h"

namespace tl::files {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

ReadOutcome failed(int error) {
    ReadOutcome outcome;
    outcome.kind = ReadOutcome::Kind::Failed;
    outcome.error = error;
    return outcome;
}

}  // namespace

ReadOutcome read_whole(const std::string& path, std::size_t size_hint, std::size_t limit) {
    // O_NONBLOCK only matters for FIFOs and devices: a regular file reads the same.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return failed(errno);
    }

    ReadOutcome outcome;
    std::vector<std::uint8_t>& buffer = outcome.bytes;
    // One byte more than the expected size, so the end shows without a regrow.
    std::size_t capacity = (size_hint < limit ? size_hint : limit) + 1;
    buffer.reserve(capacity);
    // The call sits after reserve, which fixes the address, and before resize, whose zero fill is
    // the first write to that memory.
    commands::prefer_huge_pages(buffer.data(), buffer.capacity());
    buffer.resize(capacity);
    std::size_t filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            if (filled > limit) {
                outcome.bytes = {};
                outcome.kind = ReadOutcome::Kind::TooLarge;
                return outcome;
            }
            std::size_t grown = buffer.size() * 2;
            // With limit 100 and a hint of 10 the size goes 11, 22, 44, 88 and then 101, not 176.
            if (grown > limit + 1) grown = limit + 1;
            buffer.resize(grown);
        }
        const ssize_t got = ::read(fd.get(), buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            // The errno is copied into the result before the destructor's close can overwrite it.
            return failed(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > limit) {
        outcome.bytes = {};
        outcome.kind = ReadOutcome::Kind::TooLarge;
        return outcome;
    }
    buffer.resize(filled);
    return outcome;
}

}  // namespace tl::files
