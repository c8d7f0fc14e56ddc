// Extended autolinks: bare "www." addresses and http/https/ftp URLs become
// links while inlines are parsed (e-mail addresses are the writer's:
// email_links.h).
// Written for linear time: a domain scan stops at the longest possible DNS
// name and trailing parentheses are balanced in one pass.
#include "services/render/ext/autolink_common.h"
#include "services/render/ext/extension_row.h"

#include <cmark-gfm/chunk.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/utf8.h>

#include <cstring>
#include <string>

namespace tl::render::ext {
namespace {

// No DNS name is longer; a longer run of host characters is not a domain, and
// stopping there keeps repeated attempts inside one long word cheap.
constexpr std::size_t kMaxDomain = 255;

bool is_space(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits and non-ASCII characters other than spaces and punctuation.
// Sets *width to the byte length of the character.
bool is_host_char(const std::uint8_t* p, std::size_t n, int* width) {
    if (p[0] < 0x80) {
        *width = 1;
        return is_ascii_alnum(p[0]);
    }
    std::int32_t ch = 0;
    const int r = cmark_utf8proc_iterate(p, static_cast<bufsize_t>(n), &ch);
    if (r < 0) {
        *width = 1;
        return false;
    }
    *width = r;
    return !cmark_utf8proc_is_space(ch) && !cmark_utf8proc_is_punctuation(ch);
}

// Length of the domain at p, or 0 when it is not one: host characters,
// hyphens, underscores and dots, no underscore in the last two labels, and
// (unless allow_short) at least one dot.
std::size_t scan_domain(const std::uint8_t* p, std::size_t n, bool allow_short) {
    std::size_t i = 0, dots = 0, underscores_before = 0, underscores_last = 0;
    while (i < n) {
        const std::uint8_t c = p[i];
        int width = 1;
        if (c == '_') {
            ++underscores_last;
        } else if (c == '.') {
            underscores_before = underscores_last;
            underscores_last = 0;
            ++dots;
        } else if (c != '-' && !is_host_char(p + i, n - i, &width)) {
            break;
        }
        i += static_cast<std::size_t>(width);
        if (i > kMaxDomain) return 0;
    }
    if (underscores_before > 0 || underscores_last > 0) return 0;
    if (!allow_short && dots == 0) return 0;
    return i;
}

std::size_t run_end(const std::uint8_t* p, std::size_t from, std::size_t n) {
    while (from < n && !is_space(p[from])) ++from;
    return from;
}

cmark_node* match_www(cmark_inline_parser* ip) {
    const cmark_chunk* chunk = cmark_inline_parser_get_chunk(ip);
    const auto offset = static_cast<std::size_t>(cmark_inline_parser_get_offset(ip));
    const std::uint8_t* p = chunk->data + offset;
    const std::size_t n = static_cast<std::size_t>(chunk->len) - offset;
    if (offset > 0) {
        const std::uint8_t before = p[-1];
        if (!is_space(before) && std::strchr("*_~(", before) == nullptr) return nullptr;
    }
    if (n < 4 || std::memcmp(p, "www.", 4) != 0) return nullptr;
    if (scan_domain(p, n, false) == 0) return nullptr;
    const std::size_t end = trim_link_end(p, run_end(p, 0, n));
    if (end == 0) return nullptr;
    cmark_inline_parser_set_offset(ip, static_cast<int>(offset + end));
    return make_link("http://" + std::string(bytes_view(p, end)), bytes_view(p, end));
}

cmark_node* match_url(cmark_node* parent, cmark_inline_parser* ip) {
    const cmark_chunk* chunk = cmark_inline_parser_get_chunk(ip);
    const auto offset = static_cast<std::size_t>(cmark_inline_parser_get_offset(ip));
    const std::uint8_t* p = chunk->data + offset;  // at the ':'
    const std::size_t n = static_cast<std::size_t>(chunk->len) - offset;
    if (n < 4 || p[1] != '/' || p[2] != '/') return nullptr;

    std::size_t scheme_len = 0;
    while (scheme_len < offset && scheme_len <= 5 &&
           is_ascii_alpha(p[-1 - static_cast<std::ptrdiff_t>(scheme_len)]))
        ++scheme_len;
    std::string scheme(bytes_view(p - scheme_len, scheme_len));
    for (char& c : scheme) c = static_cast<char>(c | 0x20);
    if (scheme != "http" && scheme != "https" && scheme != "ftp") return nullptr;

    const std::size_t domain = scan_domain(p + 3, n - 3, true);
    if (domain == 0) return nullptr;
    const std::size_t end = trim_link_end(p, run_end(p, 3 + domain, n));
    if (end <= 3) return nullptr;

    cmark_inline_parser_set_offset(ip, static_cast<int>(offset + end));
    cmark_node_unput(parent, static_cast<int>(scheme_len));
    const std::string url(bytes_view(p - scheme_len, scheme_len + end));
    return make_link(url, url);
}

cmark_node* match(cmark_syntax_extension*, cmark_parser*, cmark_node* parent, unsigned char c,
                  cmark_inline_parser* ip) {
    // Inside link text a bare address stays text, as the link already links.
    if (cmark_inline_parser_in_bracket(ip, false) || cmark_inline_parser_in_bracket(ip, true)) return nullptr;
    if (c == 'w') return match_www(ip);
    if (c == ':') return match_url(parent, ip);
    return nullptr;
}

cmark_syntax_extension* create() {
    cmark_syntax_extension* ext = cmark_syntax_extension_new("tl-autolink");
    cmark_syntax_extension_set_match_inline_func(ext, match);
    cmark_mem* mem = cmark_get_default_mem_allocator();
    cmark_llist* chars = cmark_llist_append(mem, nullptr, reinterpret_cast<void*>(':'));
    chars = cmark_llist_append(mem, chars, reinterpret_cast<void*>('w'));
    cmark_syntax_extension_set_special_inline_chars(ext, chars);
    return ext;
}

}  // namespace

// The links it makes are core link nodes.
extern const ExtensionRow autolink{create, nullptr, nullptr, nullptr, nullptr};

}  // namespace tl::render::ext
