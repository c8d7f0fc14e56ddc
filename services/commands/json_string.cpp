/*
 * Dumps the text through nlohmann::json, compactly and with valid non-ASCII characters left
 * unescaped.
 */
#include "services/commands/json_string.h"

#include <nlohmann/json.hpp>

namespace tl::commands {

std::string json_string(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tl::commands
