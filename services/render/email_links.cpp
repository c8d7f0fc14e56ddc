/*
 * Finds bare e-mail addresses in a text and writes them as mailto links. Each call to next resumes
 * where the last one stopped, looks for an "@" and widens from it to both sides. Spans are byte
 * offsets into the scanned view, rising and without overlap.
 */
#include "services/render/email_links.h"

#include "services/render/ext/autolink_common.h"

#include <cstdint>
#include <cstring>

namespace tl::render {
namespace {

using ext::is_ascii_alnum;
using ext::is_ascii_alpha;

bool is_local_char(std::uint8_t c) {
    return is_ascii_alnum(c) || c == '.' || c == '+' || c == '-' || c == '_';
}
bool is_domain_char(std::uint8_t c) {
    return is_ascii_alnum(c) || c == '-' || c == '_' || c == '.' || c == '@';
}

}  // namespace

bool EmailScan::next(EmailSpan& span) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text_.data());
    const std::size_t n = text_.size();
    while (pos_ < n) {
        const void* hit = std::memchr(p + pos_, '@', n - pos_);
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
        // Moved before the checks below, so a rejected candidate still advances the search.
        pos_ = at + 1;

        // floor_ is the end of the previous span, which keeps this one from reaching back into it.
        std::size_t local = at;
        while (local > floor_ && is_local_char(p[local - 1])) --local;
        if (local == at) continue;
        std::size_t dots = 0;
        for (std::size_t i = at + 1; i < stop; ++i) dots += p[i] == '.';
        const std::uint8_t last = p[stop - 1];
        if (stop - at < 2 || dots == 0 || !(is_ascii_alpha(last) || last == '.')) continue;
        const std::size_t end = at + ext::trim_link_end(p + at, stop - at);
        if (end <= at + 1) continue;
        span = {local, end};
        floor_ = pos_ = end;
        return true;
    }
    pos_ = n;
    return false;
}

// Only the target gets the mailto: prefix; the link text stays the bare address.
void write_email_link(HtmlOut& out, std::string_view address) {
    out.put("<a href=\"");
    out.url("mailto:" + std::string(address));
    out.put("\">");
    out.text(address);
    out.put("</a>");
}

}  // namespace tl::render
