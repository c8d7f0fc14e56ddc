#include "services/render/ext_autolink.h"

#include <cmark-gfm/chunk.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/utf8.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tl::render {
namespace {

// No DNS name is longer; a longer run of host characters is not a domain, and
// stopping there keeps repeated attempts inside one long word cheap.
constexpr std::size_t kMaxDomain = 255;

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Setting bit 0x20 folds upper case onto lower, so 'A' (0x41) is tested as 'a' (0x61).
bool is_alpha(std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_alnum(std::uint8_t c) { return is_alpha(c) || (c >= '0' && c <= '9'); }

// Letters, digits and non-ASCII characters other than spaces and punctuation.
// Sets *width to the byte length of the character.
bool is_host_char(const std::uint8_t* p, std::size_t n, int* width) {
    if (p[0] < 0x80) {
        *width = 1;
        return is_alnum(p[0]);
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
            // Each dot shifts the finished label's count back and drops the one before it, so
            // "a_b.example.org" passes while "a.b_c.org" is refused.
            underscores_before = underscores_last;
            underscores_last = 0;
            ++dots;
        } else if (c != '-' && !is_host_char(p + i, n - i, &width)) {
            break;
        }
        i += static_cast<std::size_t>(width);
        // Counted in bytes after the step: 255 pass, and 256 refuse the whole candidate rather
        // than shorten it.
        if (i > kMaxDomain) return 0;
    }
    if (underscores_before > 0 || underscores_last > 0) return 0;
    if (!allow_short && dots == 0) return 0;
    return i;
}

// strchr also finds the terminating zero, so without the first test a NUL byte would count as
// punctuation.
bool is_trailing_punct(std::uint8_t c) { return c != 0 && std::strchr("?!.,:*_~'\"", c) != nullptr; }

// Where a link that could run to `end` really ends: before a "<", without
// trailing punctuation, without a trailing entity-like "&name;", and without
// closing parentheses that have no opening partner inside the link.
std::size_t trim_link_end(const std::uint8_t* p, std::size_t end) {
    if (const void* lt = std::memchr(p, '<', end)) end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lt) - p);
    std::size_t opening = 0, closing = 0;
    for (std::size_t i = 0; i < end; ++i) {
        opening += p[i] == '(';
        closing += p[i] == ')';
    }
    // Repeats because one removal can expose another: "a.org)." loses the dot, then the unmatched
    // parenthesis.
    while (end > 0) {
        const std::uint8_t c = p[end - 1];
        if (is_trailing_punct(c)) {
            --end;
        } else if (c == ';') {
            // Walks back over letters to find "&": "x&copy;" is cut to "x". With no letters
            // directly before the semicolon, as in "x&#39;", only the semicolon goes.
            std::size_t start = end - 1;
            while (start > 0 && is_alpha(p[start - 1])) --start;
            end = (start > 0 && start < end - 1 && p[start - 1] == '&') ? start - 1 : end - 1;
        } else if (c == ')' && closing > opening) {
            --end;
            --closing;
        } else {
            break;
        }
    }
    return end;
}

std::size_t run_end(const std::uint8_t* p, std::size_t from, std::size_t n) {
    while (from < n && !is_space(p[from])) ++from;
    return from;
}

cmark_node* make_link(const std::string& url, std::string_view text) {
    cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
    cmark_node_set_url(link, url.c_str());
    cmark_node* label = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(label, std::string(text).c_str());
    cmark_node_append_child(link, label);
    return link;
}

std::string_view view(const std::uint8_t* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }

cmark_node* match_www(cmark_inline_parser* ip) {
    const cmark_chunk* chunk = cmark_inline_parser_get_chunk(ip);
    const auto offset = static_cast<std::size_t>(cmark_inline_parser_get_offset(ip));
    const std::uint8_t* p = chunk->data + offset;
    const std::size_t n = static_cast<std::size_t>(chunk->len) - offset;
    // The address must open the chunk or follow one of these characters, so "xwww.example.org"
    // stays text.
    if (offset > 0) {
        const std::uint8_t before = p[-1];
        if (!is_space(before) && std::strchr("*_~(", before) == nullptr) return nullptr;
    }
    if (n < 4 || std::memcmp(p, "www.", 4) != 0) return nullptr;
    // The domain scan only decides whether this is a link; its extent, path and query included,
    // runs to the next whitespace and is then trimmed.
    if (scan_domain(p, n, false) == 0) return nullptr;
    const std::size_t end = trim_link_end(p, run_end(p, 0, n));
    if (end == 0) return nullptr;
    cmark_inline_parser_set_offset(ip, static_cast<int>(offset + end));
    return make_link("http://" + std::string(view(p, end)), view(p, end));
}

cmark_node* match_url(cmark_node* parent, cmark_inline_parser* ip) {
    const cmark_chunk* chunk = cmark_inline_parser_get_chunk(ip);
    const auto offset = static_cast<std::size_t>(cmark_inline_parser_get_offset(ip));
    const std::uint8_t* p = chunk->data + offset;  // at the ':'
    const std::size_t n = static_cast<std::size_t>(chunk->len) - offset;
    // The length test comes first: it keeps p[1] and p[2] in bounds and n - 3 below from wrapping.
    if (n < 4 || p[1] != '/' || p[2] != '/') return nullptr;

    // Reads the scheme backwards from the colon. Up to six letters are taken, one more than
    // "https" has, so "xhttps" is refused instead of matching by its tail.
    std::size_t scheme_len = 0;
    while (scheme_len < offset && scheme_len <= 5 && is_alpha(p[-1 - static_cast<std::ptrdiff_t>(scheme_len)])) ++scheme_len;
    std::string scheme(view(p - scheme_len, scheme_len));
    for (char& c : scheme) c = static_cast<char>(c | 0x20);
    if (scheme != "http" && scheme != "https" && scheme != "ftp") return nullptr;

    const std::size_t domain = scan_domain(p + 3, n - 3, true);
    if (domain == 0) return nullptr;
    const std::size_t end = trim_link_end(p, run_end(p, 3 + domain, n));
    if (end <= 3) return nullptr;

    cmark_inline_parser_set_offset(ip, static_cast<int>(offset + end));
    // The parser has already emitted the scheme's letters as text before reaching the colon;
    // without taking them back they would appear twice.
    cmark_node_unput(parent, static_cast<int>(scheme_len));
    const std::string url(view(p - scheme_len, scheme_len + end));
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

bool is_local_char(std::uint8_t c) { return is_alnum(c) || c == '.' || c == '+' || c == '-' || c == '_'; }
bool is_domain_char(std::uint8_t c) { return is_alnum(c) || c == '-' || c == '_' || c == '.' || c == '@'; }

struct Span {
    std::size_t begin, end;
};

// E-mail addresses in one text, left to right. Each character is looked at a
// bounded number of times: the scan skips straight to the last "@" of a run,
// as any earlier "@" in it would give the address two.
std::vector<Span> find_emails(const std::uint8_t* p, std::size_t n) {
    std::vector<Span> found;
    // floor is the end of the last accepted address; the backward walk for a local part stops
    // there, so spans never overlap.
    std::size_t floor = 0, pos = 0;
    while (pos < n) {
        const void* hit = std::memchr(p + pos, '@', n - pos);
        if (!hit) break;
        std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p);
        // The run the domain can span: stop at a character outside it or at a
        // dot not followed by a letter or digit.
        std::size_t stop = at + 1, last_at = at;
        while (stop < n && is_domain_char(p[stop])) {
            if (p[stop] == '.' && !(stop + 1 < n && is_alnum(p[stop + 1]))) break;
            if (p[stop] == '@') last_at = stop;
            ++stop;
        }
        at = last_at;
        pos = at + 1;

        std::size_t local = at;
        while (local > floor && is_local_char(p[local - 1])) --local;
        if (local == at) continue;
        std::size_t dots = 0;
        for (std::size_t i = at + 1; i < stop; ++i) dots += p[i] == '.';
        const std::uint8_t last = p[stop - 1];
        if (stop - at < 2 || dots == 0 || !(is_alpha(last) || last == '.')) continue;
        const std::size_t end = at + trim_link_end(p + at, stop - at);
        if (end <= at + 1) continue;
        found.push_back({local, end});
        floor = pos = end;
    }
    return found;
}

void link_emails(cmark_node* text) {
    const char* literal = cmark_node_get_literal(text);
    if (!literal || !std::strchr(literal, '@')) return;
    // The spans are offsets into this copy, which stays unchanged while nodes are built from it.
    const std::string s(literal);
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::vector<Span> emails = find_emails(p, s.size());
    if (emails.empty()) return;

    cmark_node* tail = text;
    std::size_t done = emails.front().begin;
    for (std::size_t i = 0; i < emails.size(); ++i) {
        const Span e = emails[i];
        const std::string address(view(p + e.begin, e.end - e.begin));
        cmark_node* link = make_link("mailto:" + address, address);
        cmark_node_insert_after(tail, link);
        tail = link;
        const std::size_t next = i + 1 < emails.size() ? emails[i + 1].begin : s.size();
        if (next > e.end) {
            cmark_node* rest = cmark_node_new(CMARK_NODE_TEXT);
            cmark_node_set_literal(rest, s.substr(e.end, next - e.end).c_str());
            cmark_node_insert_after(tail, rest);
            tail = rest;
        }
    }
    // The original node keeps what precedes the first address; if the text opens with one, it
    // stays as an empty text node.
    cmark_node_set_literal(text, s.substr(0, done).c_str());
}

cmark_node* postprocess(cmark_syntax_extension*, cmark_parser*, cmark_node* root) {
    // Inline parsing can split text at special characters such as "_" or "w", so an address may
    // span several nodes until they are merged.
    cmark_consolidate_text_nodes(root);
    std::vector<cmark_node*> texts;
    cmark_iter* iter = cmark_iter_new(root);
    // A depth rather than a flag, so leaving an image inside a link does not end the link.
    int inside_link = 0;
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE) {
            inside_link += ev == CMARK_EVENT_ENTER ? 1 : -1;
        } else if (type == CMARK_NODE_TEXT && inside_link == 0) {
            // Nodes are collected first and changed after the walk, since link_emails inserts
            // siblings that the iterator would otherwise go on to visit.
            texts.push_back(node);
        }
    }
    cmark_iter_free(iter);
    for (cmark_node* text : texts) link_emails(text);
    return root;
}

}  // namespace

cmark_syntax_extension* create_autolink_extension() {
    cmark_syntax_extension* ext = cmark_syntax_extension_new("tl-autolink");
    cmark_syntax_extension_set_match_inline_func(ext, match);
    cmark_syntax_extension_set_postprocess_func(ext, postprocess);
    cmark_mem* mem = cmark_get_default_mem_allocator();
    // The list stores the characters themselves cast to pointers. A character match handles must
    // be listed here, or the parser will not stop at it.
    cmark_llist* chars = cmark_llist_append(mem, nullptr, reinterpret_cast<void*>(':'));
    chars = cmark_llist_append(mem, chars, reinterpret_cast<void*>('w'));
    cmark_syntax_extension_set_special_inline_chars(ext, chars);
    return ext;
}

}  // namespace tl::render
