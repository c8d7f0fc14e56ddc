#include "services/links/open_external.h"

#include <array>
#include <cctype>

#include "services/commands/utf8.h"

namespace tl::links {

namespace {

constexpr std::array<std::string_view, 3> kAllowedPrefixes = {"http://", "https://", "mailto:"};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Characters that would let an address read differently to the reader than
// to the program it reaches: C0 and C1 controls, white space, and the marks
// that turn the direction of text.
bool hides_its_text(std::string_view url) {
    for (std::size_t i = 0; i < url.size();) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c == 0x7F) return true;
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = commands::utf8_sequence_length(url.substr(i));
        if (length == 0) return true;
        const std::string_view seq = url.substr(i, length);
        if (seq >= "\xC2\x80" && seq <= "\xC2\xA0") return true;  // C1, no-break space
        if (seq == "\xD8\x9C" || seq == "\xE2\x80\x8E" || seq == "\xE2\x80\x8F")
            return true;                                                  // ALM, LRM, RLM
        if (seq >= "\xE2\x80\xAA" && seq <= "\xE2\x80\xAE") return true;  // embeddings, overrides
        if (seq >= "\xE2\x81\xA6" && seq <= "\xE2\x81\xA9") return true;  // isolates
        i += length;
    }
    return false;
}

// A web address names a host: something between "//" and the path.
bool lacks_host(std::string_view url) {
    if (!starts_with_ignoring_case(url, "http")) return false;
    const std::size_t start = url.find("//") + 2;
    const std::size_t end = url.find_first_of("/?#", start);
    return (end == std::string_view::npos ? url.size() : end) == start;
}

}  // namespace

bool is_allowed_external_url(std::string_view url) {
    for (std::string_view prefix : kAllowedPrefixes) {
        if (starts_with_ignoring_case(url, prefix)) {
            return true;
        }
    }
    return false;
}

commands::Answer open_external(const std::string& url, const UriLauncher& launch) {
    // The launcher would stop at the NUL and open a different, shorter link.
    if (url.find('\0') != std::string::npos) {
        return commands::Answer::error("链接中含有 NUL 字符");
    }
    if (url.size() > kMaxUrlBytes) {
        return commands::Answer::error("链接过长");
    }
    if (!is_allowed_external_url(url)) {
        return commands::Answer::error("不允许的链接协议：" + url);
    }
    if (hides_its_text(url)) {
        return commands::Answer::error("链接中含有空白或控制字符");
    }
    if (lacks_host(url)) {
        return commands::Answer::error("链接缺少主机名：" + url);
    }
    if (std::optional<std::string> failure = launch(url)) {
        return commands::Answer::error(std::move(*failure));
    }
    return commands::Answer::ok_json("null");
}

}  // namespace tl::links
