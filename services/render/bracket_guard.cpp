#include "services/render/bracket_guard.h"

namespace tl::render {
namespace {

// Walks the text tracking the bracket depth of the current region (reset at
// blank lines, where a paragraph must end). Calls on_opener(i, depth) for each
// unescaped "[" with the depth before it.
template <typename OnOpener>
void walk(std::string_view text, OnOpener on_opener) {
    int depth = 0;
    bool line_blank = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\n':
                if (line_blank) depth = 0;
                line_blank = true;
                continue;
            case ' ': case '\t': case '\r':
                continue;
            case '\\':
                ++i;  // an escaped character is never a bracket
                break;
            case '[':
                if (on_opener(i, depth)) ++depth;
                break;
            case ']':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
        line_blank = false;
    }
}

}  // namespace

std::string_view guard_brackets(std::string_view text, std::string& storage) {
    bool exceeded = false;
    walk(text, [&](std::size_t, int depth) {
        exceeded = exceeded || depth >= kMaxOpenBrackets;
        return true;
    });
    if (!exceeded) return text;

    storage.clear();
    storage.reserve(text.size() + text.size() / 8);
    std::size_t copied = 0;
    walk(text, [&](std::size_t i, int depth) {
        if (depth < kMaxOpenBrackets) return true;
        storage.append(text.substr(copied, i - copied));
        storage.push_back('\\');
        copied = i;
        return false;
    });
    storage.append(text.substr(copied));
    return storage;
}

}  // namespace tl::render
