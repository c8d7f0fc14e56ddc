// The system error text embedded in command messages: the operating system's
// message for a failed operation, then " (os error N)" with its code.
#pragma once

#include <string>
#include <string_view>

namespace tl::commands {

// "No such file or directory (os error 2)" for errno 2.
std::string system_error_text(int errnum);

// The same form for a message and code that come from elsewhere (a GError).
// Trailing whitespace of the message is dropped.
std::string os_error_text(std::string_view message, int code);

}  // namespace tl::commands
