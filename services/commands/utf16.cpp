/*
 * Decodes UTF-16 to UTF-8 in one pass. The first two bytes fix the byte order in which the later
 * units are read; without a mark there the caller gets nullopt and nothing is decoded. Surrogate
 * pairs are joined into one code point, and append_utf8 writes each result.
 */
#include "services/commands/utf16.h"

#include <cstdint>

namespace tl::commands {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_high(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::optional<std::string> utf16_by_bom_to_utf8(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    bool big_end;
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        big_end = false;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        big_end = true;
    } else {
        return std::nullopt;
    }
    const auto unit_at = [&](std::size_t i) -> char32_t {
        return big_end ? (byte(i) << 8) | byte(i + 1) : (byte(i + 1) << 8) | byte(i);
    };
    std::string out;
    // A two-byte unit becomes at most three bytes and a four-byte surrogate pair stays at four, so
    // this is enough for the whole text.
    out.reserve(bytes.size() * 3 / 2);
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unit_at(i);
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high unit without a low one
        // after it is replaced alone, and the next unit is decoded on its own.
        if (is_high(unit) && i + 3 < bytes.size() && is_low(unit_at(i + 2))) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00));
            i += 2;
        } else {
            append_utf8(out, is_high(unit) || is_low(unit) ? kReplacement : unit);
        }
    }
    // i stops short of the end only when one odd byte is left.
    if (i < bytes.size()) append_utf8(out, kReplacement);
    // The page drops one more mark after the decoder's own.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (out.starts_with(kMark)) out.erase(0, kMark.size());
    return out;
}

}  // namespace tl::commands
