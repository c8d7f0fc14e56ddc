// A long copy reaches the program in parts, one message each, so that neither
// process holds the whole text more than once on its way to the clipboard:
// the parts are appended here as they come, and the text is taken whole once
// the last one is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tl::host {

class ClipboardParts {
public:
    // Part `index` (from 0) of the copy the page numbered `copy`. A part of
    // another copy drops what is held; a part out of order spoils its copy,
    // which is then never taken. False when the part was not kept.
    bool add(std::uint64_t copy, std::size_t index, std::string_view text);
    // The text of `copy` when it came in exactly `count` parts, in order;
    // nothing otherwise. Either way nothing is held afterwards.
    std::optional<std::string> take(std::uint64_t copy, std::size_t count);

private:
    void reset(std::uint64_t copy, bool spoiled);

    std::uint64_t copy_ = 0;
    std::size_t next_ = 0;
    bool spoiled_ = true;
    std::string text_;
};

}  // namespace tl::host
