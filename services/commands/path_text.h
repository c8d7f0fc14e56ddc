// Paths as they cross the bridge (docs/bridge.md, "Paths").
//
// A path is bytes; the page holds UTF-16 text. A path whose bytes are valid
// UTF-8 travels as that text. Each byte that is not part of a well-formed
// sequence (always 0x80-0xFF) travels as the lone low surrogate U+DC80-U+DCFF
// of the same low byte. Well-formed UTF-8 never encodes a surrogate, so the
// form is unambiguous, and '/' stays '/': the page splits and joins such a
// path like any other and hands the pieces back unchanged.
//
// JSON carries a lone surrogate only as an escape ("\udc80"), which the JSON
// parser refuses, so argument text is rewritten before parsing (mark_raw_bytes)
// and string values are read back afterwards (unmark_raw_bytes).
#pragma once

#include <string>
#include <string_view>

namespace tl::commands {

// The path as a JSON string literal in the form above.
std::string path_to_json(std::string_view path);

// Rewrites JSON text so that the parser accepts it: each lone "\udc80".."\udcff"
// escape and each "\u0000" becomes a marked form that only unmark_raw_bytes
// reads. Text without those escapes comes back unchanged.
std::string mark_raw_bytes(std::string_view json_text);

struct Unmarked {
    std::string bytes;
    bool had_raw_bytes = false;  // some byte came from the surrogate form
};

// A string value parsed from marked text, back to its bytes.
Unmarked unmark_raw_bytes(std::string_view parsed);

}  // namespace tl::commands
