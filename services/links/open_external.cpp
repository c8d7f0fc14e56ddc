/*
 * Puts two checks in front of the launcher, a NUL search and then a prefix match, and turns the
 * launcher's optional error text into the answer. The first check that fails ends the call.
 */
#include "services/links/open_external.h"

#include <array>

namespace tl::links {

namespace {

constexpr std::array<std::string_view, 3> kAllowedPrefixes = {"http://", "https://", "mailto:"};

}  // namespace

bool is_allowed_external_url(std::string_view url) {
    for (std::string_view prefix : kAllowedPrefixes) {
        if (url.starts_with(prefix)) {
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
    if (!is_allowed_external_url(url)) {
        return commands::Answer::error("不允许的链接协议：" + url);
    }
    // A returned string means failure even when it is empty, because only the optional's presence
    // is tested.
    if (std::optional<std::string> failure = launch(url)) {
        return commands::Answer::error(std::move(*failure));
    }
    return commands::Answer::ok_json("null");
}

}  // namespace tl::links
