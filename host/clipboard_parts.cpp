/*
 * Joins the parts of one numbered copy at a time; a spoiled number is refused until a part with
 * another number arrives.
 */
#include "host/clipboard_parts.h"

#include <utility>

namespace tl::host {

void ClipboardParts::reset(std::uint64_t copy, bool spoiled) {
    copy_ = copy;
    next_ = 0;
    spoiled_ = spoiled;
    // Released at once, not kept as capacity: it may be tens of MB.
    std::string().swap(text_);
}

bool ClipboardParts::add(std::uint64_t copy, std::size_t index, std::string_view text) {
    if (copy != copy_) reset(copy, false);
    if (spoiled_) return false;
    // After part 0 next_ is 1, so a repeated 0 or an early 2 ends the copy.
    if (index != next_) {
        reset(copy, true);
        return false;
    }
    text_.append(text);
    ++next_;
    return true;
}

std::optional<std::string> ClipboardParts::take(std::uint64_t copy, std::size_t count) {
    std::optional<std::string> whole;
    if (copy == copy_ && !spoiled_ && next_ == count) whole = std::move(text_);
    // Spoiled even after success, so a late part 0 of this copy cannot start it again.
    reset(copy, true);
    return whole;
}

}  // namespace tl::host
