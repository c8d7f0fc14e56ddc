// Bare e-mail addresses ("someone@example.org") are written as mailto:
// links. They are found in each text as the writer writes it, not made nodes
// of the tree: a node per address held over 100 bytes per input byte for a
// paragraph of addresses, and a text kept across a paragraph's parts could
// be split before the text after it joined it.
#pragma once

#include "services/render/html_out.h"

#include <cstddef>
#include <string_view>

namespace tl::render {

struct EmailSpan {
    std::size_t begin, end;
};

// The addresses of one text, left to right. Each character is looked at a
// bounded number of times: the scan skips straight to the last "@" of a run,
// as any earlier "@" in it would give the address two.
class EmailScan {
public:
    explicit EmailScan(std::string_view text) : text_(text) {}
    // The next address; false when there is none.
    bool next(EmailSpan& span);

private:
    std::string_view text_;
    std::size_t floor_ = 0, pos_ = 0;
};

void write_email_link(HtmlOut& out, std::string_view address);

}  // namespace tl::render
