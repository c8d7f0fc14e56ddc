// Text as a JSON string literal, for answers and event payloads.
#pragma once

#include <string>
#include <string_view>

namespace tl::commands {

// The quoted, escaped form of text. Bytes that are not UTF-8 (a message may
// quote a broken path) become U+FFFD rather than failing the whole answer;
// paths that must survive byte for byte use path_to_json instead.
std::string json_string(std::string_view text);

}  // namespace tl::commands
