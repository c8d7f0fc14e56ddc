// Opening web and mail addresses with the desktop's default handler. Only
// three address forms ever leave the program; everything else is refused.
#pragma once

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

// "http://", "https://" or "mailto:" at the very start, byte for byte and
// case-sensitively; nothing after the prefix is looked at.
bool is_allowed_external_url(std::string_view url);

// null after handing the address over; the refusal or the launcher's error
// text otherwise. A refused address never reaches the launcher.
commands::Answer open_external(const std::string& url, const UriLauncher& launch);

}  // namespace tl::links
