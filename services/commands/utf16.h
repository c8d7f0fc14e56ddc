// UTF-16 text known by its byte-order mark, as the page decodes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tl::commands {

// The text of bytes that start with a UTF-16 byte-order mark (FF FE for
// little end first, FE FF for big end first), in UTF-8 and without the mark;
// nullopt for bytes without one. Decoding never fails: an unpaired surrogate
// or a last odd byte becomes U+FFFD, as a browser's decoder does.
std::optional<std::string> utf16_by_bom_to_utf8(std::string_view bytes);

}  // namespace tl::commands
