#include "services/commands/system_error.h"

#include <cstring>

namespace tl::commands {

std::string os_error_text(std::string_view message, int code) {
    while (!message.empty() && std::strchr(" \t\r\n", message.back()) != nullptr) {
        message.remove_suffix(1);
    }
    std::string text(message);
    text += " (os error ";
    text += std::to_string(code);
    text += ')';
    return text;
}

std::string system_error_text(int errnum) {
    char buffer[256];
    // The GNU strerror_r may return a static string instead of filling buffer.
    const char* message = strerror_r(errnum, buffer, sizeof buffer);
    return os_error_text(message, errnum);
}

}  // namespace tl::commands
