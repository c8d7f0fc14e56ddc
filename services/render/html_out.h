// The fragment being written, as the HTML writer and the extensions' node
// writers add to it: every piece of document text goes through the escaping
// here, so no writer can forget it.
#pragma once

#include "services/render/html_escape.h"
#include "services/render/url_policy.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tl::render {

class HtmlOut {
public:
    explicit HtmlOut(std::string& out) : out_(out) {}

    // Starts a new line unless the fragment is empty or already at one.
    void cr() {
        if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
    }
    // Bytes written so far.
    std::size_t size() const { return out_.size(); }
    // Takes back what was written from `at` on, for a writer that writes it
    // again in another order.
    std::string take_from(std::size_t at) {
        std::string tail = out_.substr(at);
        out_.resize(at);
        return tail;
    }
    // Markup of our own, written as it is.
    void put(std::string_view markup) { out_.append(markup); }
    void put(char markup) { out_.push_back(markup); }
    // Document text, escaped for element content and quoted attributes.
    void text(std::string_view s) { append_escaped(out_, s); }
    // A link or image destination from the document: an unsafe one leaves the
    // attribute empty.
    void url(std::string_view u) {
        if (!is_unsafe_url(u)) append_url(out_, u);
    }
    // Document text inside a fragment link of our own ("#fn-label").
    void url_part(std::string_view s) { append_url(out_, s); }

private:
    std::string& out_;
};

}  // namespace tl::render
