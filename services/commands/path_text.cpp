#include "services/commands/path_text.h"

#include <algorithm>

#include "services/commands/utf8.h"

namespace tl::commands {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// After parsing, a NUL starts a marked form: "\0" "0" is a real NUL,
// "\0" "x" h h a raw byte. Parsed text holds a NUL only where the rewrite put one.
constexpr std::string_view kMarkedNul = "\\u00000";
constexpr std::string_view kMarkedByte = "\\u0000x";

void append_escape(std::string& out, unsigned char c) {
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape at text[at], or -1.
int escaped_unit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_value(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

std::string path_to_json(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 2);
    out += '"';
    while (!path.empty()) {
        const auto c = static_cast<unsigned char>(path.front());
        const std::size_t length = utf8_sequence_length(path);
        if (length == 0) {
            out += "\\udc";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            path.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            append_escape(out, c);
        } else {
            out.append(path.substr(0, length));
        }
        path.remove_prefix(length);
    }
    out += '"';
    return out;
}

std::string mark_raw_bytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool after_high_surrogate = false;
    std::size_t at = 0;
    // Outside strings valid JSON has no backslash, so every backslash starts
    // an escape; invalid text stays invalid and the parser refuses it.
    while (at < text.size()) {
        if (text[at] != '\\') {
            // The text between escapes in one piece: a 64 MiB document byte by
            // byte took a second.
            const std::size_t next = std::min(text.find('\\', at), text.size());
            out.append(text.substr(at, next - at));
            at = next;
            after_high_surrogate = false;
            continue;
        }
        const int unit = escaped_unit(text, at);
        if (unit == 0) {
            out += kMarkedNul;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF && !after_high_surrogate) {
            out += kMarkedByte;
            out += kHex[(unit >> 4) & 0xF];
            out += kHex[unit & 0xF];
        } else if (unit >= 0) {
            out.append(text.substr(at, 6));
        } else {
            // A short escape ("\\", "\n", ...) or a malformed one: copied.
            out.append(text.substr(at, 2));
            at += 2;
            after_high_surrogate = false;
            continue;
        }
        after_high_surrogate = unit >= 0xD800 && unit <= 0xDBFF;
        at += 6;
    }
    return out;
}

Unmarked unmark_raw_bytes(std::string_view parsed) {
    Unmarked out;
    if (parsed.find('\0') == std::string_view::npos) {
        out.bytes = parsed;
        return out;
    }
    out.bytes.reserve(parsed.size());
    for (std::size_t at = 0; at < parsed.size(); ++at) {
        if (parsed[at] != '\0') {
            out.bytes += parsed[at];
        } else if (at + 1 < parsed.size() && parsed[at + 1] == '0') {
            out.bytes += '\0';
            at += 1;
        } else if (at + 3 < parsed.size() && parsed[at + 1] == 'x') {
            out.bytes += static_cast<char>(hex_value(parsed[at + 2]) * 16 + hex_value(parsed[at + 3]));
            out.had_raw_bytes = true;
            at += 3;
        } else {
            out.bytes += '\0';
        }
    }
    return out;
}

}  // namespace tl::commands
