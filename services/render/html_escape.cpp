/*
 * Two append functions turn document text into output that fits HTML element content or attribute
 * values. Both scan byte by byte and copy lazily: bytes that need no change pile up as a run,
 * which is appended in one piece when a byte that must be replaced turns up, and the tail follows
 * after the loop. The URL version picks those bytes with a table built at compile time.
 */
#include "services/render/html_escape.h"

#include <array>

namespace tl::render {
namespace {

// Characters a URL may hold as they are: letters, digits and the reserved and
// unreserved punctuation. Leaving reserved characters alone keeps a URL's own
// structure (query, fragment, existing escapes) intact.
constexpr std::array<bool, 256> make_url_safe() {
    std::array<bool, 256> safe{};
    for (int c = '0'; c <= '9'; ++c) safe[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) safe[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) safe[c] = true;
    for (unsigned char c : std::string_view("-_.+!*(),%#@?=;:/$~")) safe[c] = true;
    return safe;
}
constexpr std::array<bool, 256> kUrlSafe = make_url_safe();

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
    // Start of the bytes not yet appended; i + 1 after a replacement skips the replaced byte.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            default:
                continue;
        }
        out.append(text.substr(run, i - run));
        out.append(entity);
        run = i + 1;
    }
    out.append(text.substr(run));
}

void append_url(std::string& out, std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t run = 0;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // The cast keeps bytes from 0x80 up from becoming negative table indexes where char is
        // signed.
        const auto c = static_cast<unsigned char>(url[i]);
        if (kUrlSafe[c]) continue;
        out.append(url.substr(run, i - run));
        if (c == '&') {
            out.append("&amp;");
        } else if (c == '\'') {
            out.append("&#x27;");
        } else {
            out.push_back('%');
            // High half first, then low: a space, 0x20, becomes %20.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
        run = i + 1;
    }
    out.append(url.substr(run));
}

}  // namespace tl::render
