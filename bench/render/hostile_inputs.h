// Inputs that make Markdown parsers slow: each class repeats one hostile
// pattern up to a requested size. Shared by the render benchmark and the
// linear-time test.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tl::bench {

// make is a plain function pointer, so the lambdas in the table cannot capture anything.
struct HostileClass {
    const char* name;
    std::string (*make)(std::size_t size);
};

namespace hostile_detail {

// Appends whole units, so the result can overshoot: repeat("[a", 5) gives 6 bytes. The prefix
// counts towards size, and unit must not be empty or the loop would not end.
inline std::string repeat(const std::string& unit, std::size_t size, std::string prefix = {}) {
    std::string s = std::move(prefix);
    s.reserve(size + unit.size());
    while (s.size() < size) s += unit;
    return s;
}

// The two 50,000-column rows take 200,004 bytes with their newlines, so a smaller size still
// returns that much. Each "x" line after them is a row with one cell out of 50,000, which makes a
// renderer that fills in missing cells write far more than it reads.
inline std::string wide_table(std::size_t size) {
    std::string header = "|", delimiter = "|";
    for (int i = 0; i < 50000; ++i) {
        header += "a|";
        delimiter += "-|";
    }
    return repeat("x\n", size, header + "\n" + delimiter + "\n");
}

// Every run is one backtick longer than the last, so no run finds a closer of equal length. At 1
// MB there are about 1,450 different lengths.
inline std::string backtick_runs(std::size_t size) {
    std::string s;
    for (std::size_t k = 1; s.size() < size; ++k) s += std::string(k, '`') + "a";
    return s;
}

// Halves round down and the "a" is extra: sizes 4 and 5 both give "[[a]]".
inline std::string nested_brackets(std::size_t size) {
    return std::string(size / 2, '[') + "a" + std::string(size / 2, ']');
}

// A single line whose nesting depth equals size.
inline std::string deep_quotes(std::size_t size) {
    return std::string(size, '>') + " a\n";
}
// Each line is one level deeper than the one before, up to 9,999, then the depth restarts at 0. A
// 1 MB input gets only to about 1,445.
inline std::string deep_quote_lines(std::size_t size) {
    std::string s;
    for (std::size_t k = 1; s.size() < size; ++k) s += std::string(k % 10000, '>') + " a\n";
    return s;
}
inline std::string deep_lists(std::size_t size) {
    return repeat("- ", size) + "a\n";
}
// Two more spaces per line make each item a child of the previous one. The indent returns to 0
// after 2,000 lines, about 4 MB.
inline std::string deep_list_lines(std::size_t size) {
    std::string s;
    for (std::size_t k = 0; s.size() < size; ++k) s += std::string(2 * (k % 2000), ' ') + "- a\n";
    return s;
}

inline std::string numbered_footnotes(std::size_t size) {
    std::string refs, notes;
    for (std::size_t k = 0; refs.size() + notes.size() < size; ++k) {
        const std::string label = "[^" + std::to_string(k) + "]";
        refs += label;
        notes += "\n" + label + ": n\n";
    }
    return refs + "\n" + notes;
}

inline std::string narrow_table_rows(std::size_t size) {
    return repeat("a|b\n-|-\n", size);
}

inline std::string wide_header_short_rows(std::size_t size) {
    std::string header, delimiter;
    for (int i = 0; i < 10000; ++i) {
        header += "a|";
        delimiter += "-|";
    }
    return repeat("x\n", size, header + "\n" + delimiter + "\n");
}

}  // namespace hostile_detail

// The class's name as an identifier ("open_brackets"), for test names.
inline std::string identifier_of(const HostileClass& c) {
    std::string name = c.name;
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

inline const std::vector<HostileClass>& hostile_classes() {
    using namespace hostile_detail;
    static const std::vector<HostileClass> classes = {
        {"image-brackets", [](std::size_t n) { return repeat("![[]()", n); }},
        {"link-brackets", [](std::size_t n) { return repeat("[[]()", n); }},
        {"nested-brackets", nested_brackets},
        {"link-openers", [](std::size_t n) { return repeat("[a", n); }},
        {"wide-table", wide_table},
        {"table-header-retries", [](std::size_t n) { return repeat("a\n|-|-|\n", n); }},
        {"table-pipeless-lines", [](std::size_t n) { return repeat("x\n", n) + "|-|\n"; }},
        {"autolink-www-underscore", [](std::size_t n) { return repeat("www.a_", n); }},
        {"autolink-parens", [](std::size_t n) { return repeat(")", n, "www.a.b"); }},
        {"autolink-long-line",
         [](std::size_t n) { return repeat("see http://a.b/c_(d) and www.x.y/z, ", n); }},
        {"email-runs", [](std::size_t n) { return repeat("a@b.c ", n); }},
        {"email-at-runs", [](std::size_t n) { return repeat("x@", n); }},
        {"unclosed-emphasis", [](std::size_t n) { return repeat("*a ", n); }},
        {"unclosed-strong", [](std::size_t n) { return repeat("**a _", n); }},
        {"emphasis-closers", [](std::size_t n) { return repeat("a* ", n); }},
        {"deep-quotes", deep_quotes},
        // One quoted paragraph of many lines, as a long quoted mail.
        {"quoted-lines", [](std::size_t n) { return repeat("> a\n", n); }},
        {"deep-quote-lines", deep_quote_lines},
        {"deep-lists", deep_lists},
        {"deep-list-lines", deep_list_lines},
        {"backtick-runs", backtick_runs},
        {"unclosed-superscript", [](std::size_t n) { return repeat("^a ", n); }},
        {"unclosed-strikethrough", [](std::size_t n) { return repeat("~a ", n); }},
        {"footnote-references", [](std::size_t n) { return repeat("[^a]", n) + "\n\n[^a]: note\n"; }},
        {"description-lines", [](std::size_t n) { return repeat(": d\n", n, "term\n"); }},
        // One description list, and a long paragraph that is none.
        {"description-then-emphasis", [](std::size_t n) { return repeat("*a", n, "term\n: d\n\n"); }},
        // A link after each of many unmatched openers: closing a link used to
        // walk every delimiter below it.
        {"emphasis-before-links", [](std::size_t n) { return repeat("*[a](b)", n); }},
        {"underscore-before-links", [](std::size_t n) { return repeat("_[a](b)", n); }},
        {"strong-before-links", [](std::size_t n) { return repeat("**[a](b)", n); }},
        {"strikethrough-before-links", [](std::size_t n) { return repeat("~~[a](b)", n); }},
        {"superscript-before-links", [](std::size_t n) { return repeat("^[a](b)", n); }},
        // One opener that never closes, before every link of a paragraph.
        {"opener-before-all-links", [](std::size_t n) { return repeat("[a](b) ", n, "*x "); }},
        {"image-before-all-links", [](std::size_t n) { return repeat("[a](b) ", n, "![x "); }},
        {"emphasis-before-footnotes", [](std::size_t n) { return repeat("*[^1]", n) + "\n\n[^1]: x\n"; }},
        {"list-items-of-links", [](std::size_t n) { return repeat("* [a](b)", n); }},
        {"narrow-table-rows", narrow_table_rows},
        {"wide-header-short-rows", wide_header_short_rows},
        {"task-items", [](std::size_t n) { return repeat("- [ ] x\n", n); }},
        {"list-items", [](std::size_t n) { return repeat("- x\n", n); }},
        {"loose-list-items", [](std::size_t n) { return repeat("- x\n\n", n); }},
        {"numbered-footnotes", numbered_footnotes},
        {"emphasis-letters", [](std::size_t n) { return repeat("*a", n); }},
        {"one-long-line", [](std::size_t n) { return std::string(n, 'a'); }},
        {"open-brackets", [](std::size_t n) { return std::string(n, '['); }},
        {"nul-bytes", [](std::size_t n) { return std::string(n, '\0'); }},
        // Many small blocks: held whole, each is a node of 168 bytes or more.
        {"short-paragraphs", [](std::size_t n) { return repeat("x\n\n", n); }},
        {"headings", [](std::size_t n) { return repeat("# x\n", n); }},
        // Formulas that never close: each opener looks for its closer to the block's end.
        {"unclosed-dollars", [](std::size_t n) { return repeat("$a ", n); }},
        {"unclosed-display-maths", [](std::size_t n) { return repeat("$$a ", n); }},
        {"unclosed-paren-maths", [](std::size_t n) { return repeat("\\\\(a ", n); }},
        {"dollars-before-backticks", [](std::size_t n) { return repeat("$a `", n); }},
        // Display blocks that never close: one running to the end of the
        // document, one in a quote, and many that each stop at a blank line.
        {"unclosed-maths-block", [](std::size_t n) { return repeat("- a $b \\\\\n", n, "$$\n"); }},
        {"unclosed-maths-block-in-quote", [](std::size_t n) { return repeat("> # a $b\n", n, "> $$\n"); }},
        {"unclosed-maths-blocks", [](std::size_t n) { return repeat("$$\n- a\n\n", n); }},
    };
    return classes;
}

}  // namespace tl::bench
