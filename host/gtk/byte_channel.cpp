#include "host/gtk/byte_channel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include <gio/gunixfdlist.h>

#include "host/gtk/guard.h"

namespace tl::host::gtk {
namespace {

constexpr char kMessage[] = "tl-bytes";
constexpr char kModule[] = "libtallowen-webext.so";

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A sealed memory file with the bytes: the receiver maps it knowing it can
// neither shrink under it nor change.
int memory_file(std::string_view bytes) {
    const int fd = memfd_create("tallowen-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (!write_all(fd, bytes.data(), bytes.size()) ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string web_extensions_directory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto bin = exe.parent_path();
    for (const auto& dir : {bin / "webext", (bin / TL_WEBEXT_FROM_BIN).lexically_normal()}) {
        if (std::filesystem::exists(dir / kModule, ec)) return dir.string();
    }
    log_line("host", "web process part not found; documents reach the page through the app scheme");
    return {};
}

bool send_bytes_to_page(WebKitWebView* view, const std::string& token, const commands::Bytes& bytes) {
    return send_bytes_to_page(view, token,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool send_bytes_to_page(WebKitWebView* view, const std::string& token, std::string_view bytes) {
    const int fd = memory_file(bytes);
    if (fd < 0) return false;
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(kMessage, g_variant_new("(s)", token.c_str()), fds);
    g_object_unref(fds);
    // Sent before the call's answer on the same connection, so the page finds
    // the bytes when the answer arrives.
    webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
    return true;
}

}  // namespace tl::host::gtk
