// Hostile markup in every Markdown position must come out without anything a
// browser would run. The check reads the output as HTML (tags, attribute
// names and decoded values) instead of comparing strings, so it holds for
// any input, not just the fixture.
#include "render/fixture_files.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Reads rendered HTML as a run of tags and gathers a message for whatever falls outside two
// allow-lists or carries a URL a browser would run. live_markup cuts the string into tags and
// attributes, decode turns each quoted value back into plain characters, and check_attribute
// judges the name and the decoded value, with executable_url deciding on links and image sources.
// They share one list of problems, and an empty list means the output passed. Names are compared
// exactly as written, so an upper-case tag is reported too.
const std::set<std::string, std::less<>> kTags = {
    "p",    "h1", "h2",     "h3",  "h4",  "h5", "h6",    "blockquote", "ul",  "ol",    "li",    "pre",
    "code", "em", "strong", "del", "sup", "a",  "img",   "hr",         "br",  "table", "thead", "tbody",
    "tr",   "th", "td",     "dl",  "dt",  "dd", "input", "section",    "div", "span"};
const std::set<std::string, std::less<>> kAttributes = {
    "href", "src",     "alt",      "title",          "class",          "id", "start", "align",
    "type", "checked", "disabled", "data-footnotes", "data-math-style"};

// The cast to unsigned char matters because std::tolower is undefined for negative values, which
// UTF-8 bytes can be where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Entities our writer emits in attribute values, decoded; anything else is
// reported, as the writer never produces it.
std::string decode(std::string_view v, std::vector<std::string>& problems) {
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#x27;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        bool decoded = false;
        if (v[i] == '&') {
            for (const auto& [entity, ch] : kEntities) {
                if (v.substr(i).starts_with(entity)) {
                    out.push_back(ch);
                    // The loop's own ++i takes the last step: for "&amp;" this adds 4 and the loop
                    // 1, passing all five characters.
                    i += entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            // An unknown entity is reported, yet its "&" is kept as a plain character, so the rest
            // of the value is still decoded and checked.
            if (!decoded) problems.push_back("unexpected entity in value " + std::string(v));
        }
        if (!decoded) out.push_back(v[i]);
    }
    return out;
}

// Compares schemes only after lower-casing and dropping bytes up to the space, so "
// data:text/html,x" is judged as "data:text/html,x" and returns true. Relative paths and other
// schemes return false.
bool executable_url(std::string_view value) {
    std::string url;
    for (char c : lower(value)) {
        if (static_cast<unsigned char>(c) > ' ') url.push_back(c);  // browsers drop blanks and controls here
    }
    // Only four image types pass as data URLs; others, "data:image/svg+xml" among them, count as
    // executable.
    if (url.starts_with("data:")) {
        return !(url.starts_with("data:image/png") || url.starts_with("data:image/gif") ||
                 url.starts_with("data:image/jpeg") || url.starts_with("data:image/webp"));
    }
    return url.starts_with("javascript:") || url.starts_with("vbscript:") || url.starts_with("file:");
}

// A null value means the attribute was written without "=". Its name is still checked, but the
// tests on values are skipped.
void check_attribute(const std::string& tag, const std::string& attr, const std::string* value,
                     std::vector<std::string>& problems) {
    if (!kAttributes.contains(attr)) problems.push_back("attribute " + attr + " on <" + tag + ">");
    if (lower(attr).starts_with("on")) problems.push_back("event handler " + attr);
    if (!value) return;
    if ((attr == "href" || attr == "src") && executable_url(*value)) problems.push_back(attr + "=" + *value);
    if (tag == "input" && attr == "type" && *value != "checkbox") problems.push_back("input type " + *value);
}

// Every tag, attribute or URL in html that the page must never get.
std::vector<std::string> live_markup(const std::string& html) {
    std::vector<std::string> problems;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string::npos) {
        // The first ">" ends the tag, even inside quotes. With <a title="x>y"> the value is cut
        // before its closing quote and gets reported as badly quoted.
        const std::size_t end = html.find('>', i);
        if (end == std::string::npos) {
            problems.push_back("unterminated tag");
            break;
        }
        std::string_view tag(html.data() + i + 1, end - i - 1);
        i = end + 1;
        if (tag.starts_with("/")) {
            if (!kTags.contains(tag.substr(1))) problems.push_back("closing tag " + std::string(tag));
            continue;
        }
        // For "<br />" this leaves "br " with a trailing blank, which the attribute loop skips
        // before it stops.
        if (tag.ends_with("/")) tag.remove_suffix(1);
        const std::size_t name_end = std::min(tag.find(' '), tag.size());
        const std::string name(tag.substr(0, name_end));
        if (!kTags.contains(name)) problems.push_back("tag <" + name + ">");
        std::string_view rest = tag.substr(name_end);
        while (true) {
            const std::size_t start = rest.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const std::size_t eq = rest.find('=');
            const std::size_t space = std::min(rest.find(' '), rest.size());
            // No "=", or a space before it, means a bare attribute: in "disabled type=..." the
            // space at 8 comes before the "=", so only "disabled" is taken.
            if (eq == std::string_view::npos || space < eq) {
                check_attribute(name, std::string(rest.substr(0, space)), nullptr, problems);
                rest.remove_prefix(space);
                continue;
            }
            const std::string attr(rest.substr(0, eq));
            // The search starts after the opening quote: in href="x" the "=" is at 4, the quotes
            // at 5 and 7, and the value is the one character at 6.
            const std::size_t close = rest.find('"', eq + 2);
            if (rest.substr(eq + 1, 1) != "\"" || close == std::string_view::npos) {
                problems.push_back("badly quoted attribute " + attr);
                // Without a closing quote there is no telling where the next attribute starts, so
                // the rest of this tag is given up; the outer loop goes on with the next tag.
                break;
            }
            const std::string value = decode(rest.substr(eq + 2, close - eq - 2), problems);
            check_attribute(name, attr, &value, problems);
            rest.remove_prefix(close + 1);
        }
    }
    return problems;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

TEST(HostileMarkup, VectorsInEveryPositionRenderInert) {
    const auto dir = tl::test::render_fixture_dir() / "hostile";
    const auto files = tl::test::markdown_files(dir);
    // Without files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty()) << "no hostile fixtures in " << dir;
    for (const auto& file : files) {
        const std::string html = tl::render::render_md(tl::test::read_text(file));
        const auto problems = live_markup(html);
        EXPECT_TRUE(problems.empty()) << file.filename() << joined(problems);
        // The fixture's payloads all survive as visible text.
        EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
        // Matched without a closing "&gt;", so attributes may follow the name.
        EXPECT_NE(html.find("&lt;iframe"), std::string::npos);
    }
}

TEST(HostileMarkup, SafeDestinationsSurvive) {
    const std::string html = tl::render::render_md(
        "[a](https://e.com/x?y=1&z=2) ![p](data:image/png;base64,AA) [m](mailto:a@b.c) [r](../doc.md#part)");
    // The "&" of the query must come out as "&amp;" within the attribute, while the rest of the
    // address stays as typed.
    EXPECT_NE(html.find("href=\"https://e.com/x?y=1&amp;z=2\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"data:image/png;base64,AA\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"mailto:a@b.c\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"../doc.md#part\""), std::string::npos) << html;
}

// Each sample trips a different rule. The mixed-case link is caught by decode, which does not know
// "&#x3a;": the value never shows a "javascript:" prefix to executable_url.
TEST(HostileMarkup, CheckerCatchesWhatItLooksFor) {
    // The checker must fail on live markup, or the tests above prove nothing.
    for (const char* live : {"<script>x</script>", "<a href=\"javascript:x\">a</a>",
                             "<img src=\"x\" onerror=\"y\" />", "<a href=\"JaVaScRiPt&#x3a;x\">a</a>",
                             "<a href=\" data:text/html,x\">a</a>", "<input type=\"text\" />"}) {
        EXPECT_FALSE(live_markup(live).empty()) << "checker accepted " << live;
    }
    // The opposite case: a checker that reported everything would satisfy the loop above but fail
    // here.
    EXPECT_TRUE(live_markup("<p><a href=\"https://e.com\" title=\"t\">x</a><br /></p>").empty());
}

// Outputs of ordinary documents pass the same check: every CommonMark-style
// fixture stays within the tags and attributes the page knows.
TEST(HostileMarkup, FixturesRenderInert) {
    // markdown_files does not descend into subfolders, so the "hostile" folder is left to its own
    // test.
    for (const auto& file : tl::test::markdown_files(tl::test::render_fixture_dir())) {
        const auto problems = live_markup(tl::render::render_md(tl::test::read_text(file)));
        EXPECT_TRUE(problems.empty()) << file.filename() << joined(problems);
    }
}

}  // namespace
