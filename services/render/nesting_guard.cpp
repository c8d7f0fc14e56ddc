/*
 * Scans the text line by line and puts a backslash before the first container marker past the
 * nesting bound. The scan counts markers at the start of one line and does not add containers
 * opened by earlier lines. A first pass collects the offsets to escape; only if there are some is
 * a copy built from the pieces between them.
 */
#include "services/render/nesting_guard.h"

#include <vector>

namespace tl::render {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the container marker at i ("> ", "- ", "12. "), or 0.
std::size_t marker_length(std::string_view line, std::size_t i) {
    const char c = line[i];
    if (c == '>') return 1;
    const auto followed_by_blank = [&](std::size_t at) { return at < line.size() && is_blank(line[at]); };
    if ((c == '-' || c == '+' || c == '*') && followed_by_blank(i + 1)) return 2;
    // At most nine digits are read, so a tenth makes the marker test below fail. For "12. x" j
    // stops at 2 and the length is 2 + 2 - 0 = 4, blank included.
    std::size_t j = i;
    while (j < line.size() && j - i < 9 && is_digit(line[j])) ++j;
    if (j > i && j < line.size() && (line[j] == '.' || line[j] == ')') && followed_by_blank(j + 1)) return j + 2 - i;
    return 0;
}

// "* * * *" and the like are one thematic break, not nested lists.
bool is_thematic_break(std::string_view line) {
    char mark = 0;
    for (char c : line) {
        if (is_blank(c) || c == '\r') continue;
        if (c != '-' && c != '*' && c != '_') return false;
        if (mark && c != mark) return false;
        mark = c;
    }
    return mark != 0;
}

// Offset within the line of the marker that would nest too deep, or npos.
std::size_t excess_marker(std::string_view line) {
    std::size_t i = 0;
    int depth = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t length = marker_length(line, i);
        if (length == 0) break;
        // With a bound of 128, a line of 129 ">" gives offset 128. The thematic break test reads
        // the whole line, so it waits until the bound is passed.
        if (++depth > kMaxNesting) return is_thematic_break(line) ? std::string_view::npos : i;
        i += length;
    }
    return std::string_view::npos;
}

}  // namespace

std::string_view guard_nesting(std::string_view text, std::string& storage) {
    std::vector<std::size_t> escapes;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::size_t at = excess_marker(text.substr(start, end - start));
        if (at != std::string_view::npos) escapes.push_back(start + at);
        start = end + 1;
    }
    if (escapes.empty()) return text;

    std::string guarded;
    guarded.reserve(text.size() + escapes.size());
    std::size_t copied = 0;
    for (std::size_t at : escapes) {
        guarded.append(text.substr(copied, at - copied));
        guarded.push_back('\\');
        copied = at;
    }
    guarded.append(text.substr(copied));
    // Moved in last, so text may itself be a view of storage; the result is valid until storage
    // changes.
    storage = std::move(guarded);
    return storage;
}

}  // namespace tl::render
