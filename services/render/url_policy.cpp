#include "services/render/url_policy.h"

#include <string>

namespace tl::render {
namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The start of the URL as a browser reads it: C0 controls and spaces in front
// dropped, tabs and line breaks anywhere dropped, letters lowered. Only as
// much as the longest prefix we compare is needed.
std::string normalised_prefix(std::string_view url, std::size_t limit) {
    std::size_t i = 0;
    while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) ++i;
    std::string prefix;
    for (; i < url.size() && prefix.size() < limit; ++i) {
        const char c = url[i];
        if (c == '\t' || c == '\n' || c == '\r') continue;
        prefix.push_back(ascii_lower(c));
    }
    return prefix;
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool is_unsafe_url(std::string_view url) {
    const std::string p = normalised_prefix(url, 16);
    if (starts_with(p, "data:")) {
        for (std::string_view image :
             {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"}) {
            if (starts_with(p, image)) return false;
        }
        return true;
    }
    return starts_with(p, "javascript:") || starts_with(p, "vbscript:") || starts_with(p, "file:");
}

}  // namespace tl::render
