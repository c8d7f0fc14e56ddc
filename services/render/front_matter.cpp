/*
 * Recognises a metadata block at the top of a document and turns it into an HTML table.
 * split_front_matter decides whether the block exists and returns views into the caller's text, so
 * that text must outlive the result. write_front_matter takes the block's lines, has entries_of
 * group them under their keys, and appends one row per entry. Both walk the text with line_at and
 * share key_line's test for a key.
 */
#include "services/render/front_matter.h"

#include "services/render/html_escape.h"

#include <algorithm>
#include <vector>

namespace tl::render {
namespace {

// The next line of text from `at`, without its line ending; `next` is where the
// line after it starts.
std::string_view line_at(std::string_view text, std::size_t at, std::size_t& next) {
    const std::size_t end = text.find('\n', at);
    // On a last line without a newline, next becomes text.size(), which ends the callers' loops.
    next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trim_end(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool is_blank(std::string_view line) {
    return trim(line).empty();
}
// Only a "#" at the margin counts; an indented one stays in entries_of's nested text.
bool is_comment(std::string_view line) {
    return !line.empty() && line.front() == '#';
}

// "key: value" or "key:" at the margin; the key is what comes before the first
// colon that white space or the line's end follows.
bool key_line(std::string_view line, std::string_view& key, std::string_view& value) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.front() == '#' ||
        line.front() == '-')
        return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ':') continue;
        // A colon inside a word does not end the key: "a:b: c" gives key "a:b" and value "c".
        if (i + 1 < line.size() && line[i + 1] != ' ' && line[i + 1] != '\t') continue;
        key = trim(line.substr(0, i));
        value = trim(line.substr(i + 1));
        return !key.empty();
    }
    return false;
}

std::string_view unquoted(std::string_view v) {
    // The size test keeps a lone quote character from matching itself as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The lines without the indentation they all share, so a nested list reads
// from the margin.
std::string dedented(std::string_view lines) {
    std::size_t common = std::string_view::npos;
    for (std::size_t at = 0, next = 0; at < lines.size(); at = next) {
        const std::string_view line = line_at(lines, at, next);
        if (is_blank(line)) continue;
        common = std::min(common, line.find_first_not_of(" \t"));
    }
    // npos means every line was blank. Otherwise, "  - a" over "    - b" has common 2 and becomes
    // "- a" over "  - b".
    if (common == 0 || common == std::string_view::npos) return std::string(lines);
    std::string out;
    for (std::size_t at = 0, next = 0; at < lines.size(); at = next) {
        const std::string_view line = line_at(lines, at, next);
        if (!out.empty()) out.push_back('\n');
        // Blank lines may be shorter than common, where substr would throw; they stay as empty
        // lines.
        if (line.size() > common) out.append(line.substr(common));
    }
    return out;
}

struct Entry {
    // Views into the yaml passed to entries_of, valid only while that text is.
    std::string_view key, value;
    std::string nested;  // the value's own lines, as written
};

std::vector<Entry> entries_of(std::string_view yaml) {
    std::vector<Entry> entries;
    for (std::size_t at = 0, next = 0; at < yaml.size(); at = next) {
        const std::string_view line = line_at(yaml, at, next);
        std::string_view key, value;
        if (key_line(line, key, value)) {
            entries.push_back({key, value, {}});
        } else if (!entries.empty() && !is_comment(line)) {
            Entry& last = entries.back();
            // Blank lines before the first nested line are dropped; later ones are kept as
            // spacing, and trailing ones are removed below.
            if (!last.nested.empty() || !is_blank(line)) {
                last.nested.append(last.nested.empty() ? "" : "\n").append(trim_end(line));
            }
        }
    }
    for (Entry& e : entries) {
        while (!e.nested.empty() && e.nested.back() == '\n') e.nested.pop_back();
        e.nested = dedented(e.nested);
    }
    return entries;
}

}  // namespace

FrontMatter split_front_matter(std::string_view text) {
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::size_t next = 0;
    if (trim_end(line_at(text, start, next)) != "---" || next == text.size()) return {};
    const std::size_t yaml_start = next;
    bool meaningful = false;
    for (std::size_t at = yaml_start; at < text.size(); at = next) {
        const std::string_view line = line_at(text, at, next);
        const std::string_view closing = trim_end(line);
        if (closing == "---" || closing == "...") {
            // Without a key line this is no front matter, so "---" directly followed by "---"
            // stays Markdown.
            if (!meaningful) return {};
            return {true, text.substr(yaml_start, at - yaml_start), text.substr(next)};
        }
        if (!meaningful && !is_blank(line) && !is_comment(line)) {
            std::string_view key, value;
            // Only the first line that is neither blank nor a comment must be a key; later lines
            // may hold anything.
            if (!key_line(line, key, value)) return {};
            meaningful = true;
        }
    }
    // The block was never closed, so the whole text stays Markdown.
    return {};
}

void write_front_matter(std::string_view yaml, std::string& out) {
    out.append("<table class=\"front-matter\">\n<tbody>\n");
    for (const Entry& e : entries_of(yaml)) {
        out.append("<tr>\n<th>");
        append_escaped(out, e.key);
        out.append("</th>\n<td>");
        // Quotes are stripped only from a value without nested lines. With them the value is kept
        // as written on its own line, so "k: |" over "  x" shows "|" and then "x".
        if (e.nested.empty()) {
            append_escaped(out, unquoted(e.value));
        } else {
            out.append("<code>");
            if (!e.value.empty()) {
                append_escaped(out, e.value);
                out.push_back('\n');
            }
            append_escaped(out, e.nested);
            out.append("</code>");
        }
        out.append("</td>\n</tr>\n");
    }
    out.append("</tbody>\n</table>\n");
}

}  // namespace tl::render
