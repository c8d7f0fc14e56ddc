// No exception may cross a C callback: GTK and WebKit call us through plain
// function pointers, and an exception unwinding through their frames ends the
// process. Every callback body runs inside guarded(), which logs and carries on.
#pragma once

#include <exception>
#include <iostream>
#include <string_view>
#include <type_traits>

namespace tl::host::gtk {

// One diagnostic line on standard error, tagged with the operation.
inline void log_line(std::string_view tag, std::string_view text) {
    std::cerr << '[' << tag << "] " << text << '\n' << std::flush;
}

// Runs body; on an exception logs it under where and answers fallback.
template <class F, class R = std::invoke_result_t<F>>
requires(!std::is_void_v<R>) R guarded(const char* where, F&& body, R fallback = R())
noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        log_line(where, e.what());
    } catch (...) {
        log_line(where, "unknown exception");
    }
    return fallback;
}

template <class F>
requires std::is_void_v<std::invoke_result_t<F>>
void guarded(const char* where, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        log_line(where, e.what());
    } catch (...) {
        log_line(where, "unknown exception");
    }
}

}  // namespace tl::host::gtk
