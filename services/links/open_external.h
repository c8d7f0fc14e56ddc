// Opening web and mail addresses with the desktop's default handler. Only
// three address forms ever leave the program; everything else is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/commands/command_table.h"

namespace tl::links {

// Hands an address to the desktop; nullopt on success, else the error text.
// The platform layer supplies it (host/application.h), so this library calls
// no platform itself.
using UriLauncher = std::function<std::optional<std::string>(const std::string& uri)>;

// "http://", "https://" or "mailto:" at the very start, in any letter case
// (the page follows such links too).
bool is_allowed_external_url(std::string_view url);

// Longer addresses are refused: no real link needs more.
inline constexpr std::size_t kMaxUrlBytes = 8192;

// null after handing the address over; the refusal or the launcher's error
// text otherwise. Only a well-formed address of an allowed scheme reaches the
// launcher: valid UTF-8 without white space, controls or direction marks, at
// most kMaxUrlBytes long, and a web address with a host.
commands::Answer open_external(const std::string& url, const UriLauncher& launch);

}  // namespace tl::links
