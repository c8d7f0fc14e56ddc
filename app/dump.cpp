#include "app/dump.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "services/commands/system_error.h"
#include "services/commands/utf16.h"
#include "services/commands/utf8.h"
#include "services/render/render_md.h"

namespace tl::app {

namespace {

constexpr std::string_view kFlag = "--dump-html";
constexpr int kFailed = 101;

struct InputText {
    std::string text;
    int error = 0;  // the errno of a failed open or read
};

// The whole input as text: UTF-16 when a byte-order mark says so, as the page
// reads it, else UTF-8; bytes that are neither give empty text, without a
// message. Blocking reads, so a pipe as input works too.
InputText read_input_text(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file) {
        return {{}, errno};
    }
    std::string text;
    char chunk[1 << 16];
    errno = 0;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        text.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    if (std::ferror(file.get())) {
        return {{}, errno != 0 ? errno : EIO};
    }
    if (std::optional<std::string> decoded = commands::utf16_by_bom_to_utf8(text)) {
        return {std::move(*decoded)};
    }
    if (!commands::is_valid_utf8(text)) {
        return {};
    }
    return {std::move(text)};
}

std::string render_or_empty(const std::string& text) {
    try {
        return render::render_md(text);
    } catch (...) {
        return {};
    }
}

// Creates or replaces the output's contents. On failure a file this call
// created is removed again, and one that existed is left empty rather than
// half written. Returns 0 or the errno.
int write_output(const std::string& path, const std::string& html) {
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    std::size_t written = 0;
    while (written < html.size()) {
        const ssize_t put = ::write(fd, html.data() + written, html.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(put);
    }
    if (error != 0 && !created && ::ftruncate(fd, 0) != 0) {
        // Best effort on a file already failing: the write's error is the one told.
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0 && created) {
        ::unlink(path.c_str());
    }
    return error;
}

}  // namespace

std::optional<DumpRequest> find_dump_request(std::span<const std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == kFlag) {
            if (args.size() - i < 3) {
                return std::nullopt;
            }
            return DumpRequest{args[i + 1], args[i + 2]};
        }
    }
    return std::nullopt;
}

int run_dump(const DumpRequest& request, std::ostream& diagnostics) {
    const auto fail = [&diagnostics](const char* what, int error, const std::string& path) {
        diagnostics << "[dump-html] " << what << commands::system_error_text(error) << " — " << path
                    << std::endl;
        return kFailed;
    };
    // A missing or unreadable input is no empty document: nothing is written.
    const InputText input = read_input_text(request.input);
    if (input.error != 0) {
        return fail("读取失败：", input.error, request.input);
    }
    const std::string html = render_or_empty(input.text);
    if (const int error = write_output(request.output, html); error != 0) {
        return fail("写入失败：", error, request.output);
    }
    return 0;
}

}  // namespace tl::app
