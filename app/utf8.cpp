/*
 * Walks the text one sequence at a time and stops at the first malformed one: the lead byte fixes
 * the length and the range of the second byte.
 */
#include "app/utf8.h"

namespace tl::app {

bool is_valid_utf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int continuation = 0;
        // The allowed range of the first continuation byte rules out overlong
        // forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the
        // rejection, as does a continuation byte in lead position.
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
            return false;
        }
        // Keeps the reads below in bounds: for E2 82 at the end of the text, 2 bytes remain and
        // continuation is 2, so it fails before at[2] is touched.
        if (end - at <= continuation) {
            return false;
        }
        if (at[1] < low || at[1] > high) {
            return false;
        }
        for (int i = 2; i <= continuation; ++i) {
            if (at[i] < 0x80 || at[i] > 0xBF) {
                return false;
            }
        }
        at += continuation + 1;
    }
    return true;
}

}  // namespace tl::app
