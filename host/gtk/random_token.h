// Unguessable names: the bridge's per-window key and the tokens of byte answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <sys/random.h>
#include <cerrno>

namespace tl::host::gtk {

// 128 bits from the kernel's random source, as 32 hexadecimal digits. GLib's
// random UUIDs come from a generator that is not meant to be unguessable.
inline std::string random_token() {
    std::uint8_t bits[16];
    std::size_t filled = 0;
    while (filled < sizeof bits) {
        const ssize_t got = ::getrandom(bits + filled, sizeof bits - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    token.reserve(2 * sizeof bits);
    for (const std::uint8_t b : bits) {
        token += kDigits[b >> 4];
        token += kDigits[b & 0xf];
    }
    return token;
}

}  // namespace tl::host::gtk
