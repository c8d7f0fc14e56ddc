// The items of a list at the document's end, written before the list
// closes. A list is one block until then and every item of it two nodes or
// more, so a document of a million items held them all; but whether a list
// is tight is known only once it closes. So each closed item is written to
// the HTML as the list is tight, and aside as it is loose, and freed; once
// the list is loose (an item taken made it so, or it closes so) the loose
// form replaces the tight one.
#pragma once

#include "services/render/html_out.h"

#include <cmark-gfm.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tl::render {

// A list of more items is written as lists of this many, one after the
// other (numbered on): the page lays out and folds blocks, and a list of
// 130,000 items is one block it could neither lay out nor fold.
inline constexpr std::size_t kItemsPerPart = 500;

// Opens list at its item k: <ul>, <ol> or <ol start="n">.
void open_list(HtmlOut& out, cmark_node* list, std::size_t k);
// Closes list and opens it again at its item k.
void next_list_part(HtmlOut& out, cmark_node* list, std::size_t k);

class ListAhead {
public:
    // Appends the HTML of item to html as the writer writes it inside its
    // list, whose tight flag is set for each form.
    using WriteItem = std::function<void(cmark_node* item, std::string& html)>;
    // Takes item out of its list, which keeps whether it made it loose.
    using TakeOut = std::function<bool(cmark_node* item)>;

    // Writes the closed items of list, an open list at the end of what out
    // holds, up to the first that cannot be written twice alike, and takes
    // them out of it; the list's opening comes first.
    void take(std::string& out, cmark_node* list, const WriteItem& write, const TakeOut& take_out);

    // The items taken from list, as many as there are.
    std::size_t taken_from(const cmark_node* list) const { return list == list_ ? count_ : 0; }

    // When list, closed, is written: out keeps what it holds of it when the
    // list is tight, else the loose form takes its place; the items are
    // forgotten.
    void settle(std::string& out);

private:
    cmark_node* list_ = nullptr;
    std::size_t count_ = 0;
    std::size_t tight_start_ = 0;     // where the list's opening is in out
    bool loose_ = false;              // known loose: out holds the loose form
    std::vector<std::string> aside_;  // else the loose form, in pieces

    // Adds piece to the loose form kept aside, and empties it.
    void keep_aside(std::string& piece);
    // Puts the loose form in out in place of the tight one.
    void put_aside(std::string& out);
};

}  // namespace tl::render
