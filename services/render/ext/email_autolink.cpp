// Bare e-mail addresses ("someone@example.org") become mailto: links. A pass
// over the finished tree that splits each text node once, so a line full of
// addresses stays linear.
#include "services/render/ext/autolink_common.h"
#include "services/render/ext/extension_row.h"

#include <cmark-gfm/node.h>

#include <cstring>
#include <string>
#include <vector>

namespace tl::render::ext {
namespace {

bool is_local_char(std::uint8_t c) {
    return is_ascii_alnum(c) || c == '.' || c == '+' || c == '-' || c == '_';
}
bool is_domain_char(std::uint8_t c) {
    return is_ascii_alnum(c) || c == '-' || c == '_' || c == '.' || c == '@';
}

struct Span {
    std::size_t begin, end;
};

// E-mail addresses in one text, left to right. Each character is looked at a
// bounded number of times: the scan skips straight to the last "@" of a run,
// as any earlier "@" in it would give the address two.
std::vector<Span> find_emails(const std::uint8_t* p, std::size_t n) {
    std::vector<Span> found;
    std::size_t floor = 0, pos = 0;
    while (pos < n) {
        const void* hit = std::memchr(p + pos, '@', n - pos);
        if (!hit) break;
        std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p);
        // The run the domain can span: stop at a character outside it or at a
        // dot not followed by a letter or digit.
        std::size_t stop = at + 1, last_at = at;
        while (stop < n && is_domain_char(p[stop])) {
            if (p[stop] == '.' && !(stop + 1 < n && is_ascii_alnum(p[stop + 1]))) break;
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
        if (stop - at < 2 || dots == 0 || !(is_ascii_alpha(last) || last == '.')) continue;
        const std::size_t end = at + trim_link_end(p + at, stop - at);
        if (end <= at + 1) continue;
        found.push_back({local, end});
        floor = pos = end;
    }
    return found;
}

void link_emails(cmark_node* text) {
    // Most text has no "@": look before copying anything.
    const cmark_chunk& literal = text->as.literal;
    if (literal.len <= 0 || !std::memchr(literal.data, '@', static_cast<std::size_t>(literal.len))) return;
    const std::string s(reinterpret_cast<const char*>(literal.data), static_cast<std::size_t>(literal.len));
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::vector<Span> emails = find_emails(p, s.size());
    if (emails.empty()) return;

    cmark_node* tail = text;
    std::size_t done = emails.front().begin;
    for (std::size_t i = 0; i < emails.size(); ++i) {
        const Span e = emails[i];
        const std::string address(bytes_view(p + e.begin, e.end - e.begin));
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
    cmark_node_set_literal(text, s.substr(0, done).c_str());
}

cmark_node* postprocess(cmark_syntax_extension*, cmark_parser*, cmark_node* root) {
    cmark_consolidate_text_nodes(root);
    std::vector<cmark_node*> texts;
    cmark_iter* iter = cmark_iter_new(root);
    int inside_link = 0;
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const auto type = static_cast<cmark_node_type>(node->type);
        if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE) {
            inside_link += ev == CMARK_EVENT_ENTER ? 1 : -1;
        } else if (type == CMARK_NODE_TEXT && inside_link == 0) {
            texts.push_back(node);
        }
    }
    cmark_iter_free(iter);
    for (cmark_node* text : texts) link_emails(text);
    return root;
}

cmark_syntax_extension* create() {
    cmark_syntax_extension* ext = cmark_syntax_extension_new("tl-email-autolink");
    cmark_syntax_extension_set_postprocess_func(ext, postprocess);
    return ext;
}

bool may_hold_email(std::string_view text) {
    return text.find('@') != std::string_view::npos;
}

}  // namespace

// The links it makes are core link nodes.
extern const ExtensionRow email_autolink{create, may_hold_email, nullptr, nullptr, false};

}  // namespace tl::render::ext
