/*
 * Checks text against strict UTF-8 one sequence at a time. The length function judges the front
 * sequence from its lead byte, and the validator strips such sequences until the text is empty or
 * one is malformed.
 */
#include "services/commands/utf8.h"

namespace tl::commands {

std::size_t utf8_sequence_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lead = at[0];
    if (lead < 0x80) return 1;
    std::size_t continuation = 0;
    // The allowed range of the first continuation byte rules out overlong
    // forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text is refused before its continuation bytes are read: E2
    // 82 has size 2 and needs 2 continuation bytes, so 2 <= 2 gives 0.
    if (text.size() <= continuation) return 0;
    if (at[1] < low || at[1] > high) return 0;
    for (std::size_t i = 2; i <= continuation; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF) return 0;
    }
    return continuation + 1;
}

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8_sequence_length(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace tl::commands
