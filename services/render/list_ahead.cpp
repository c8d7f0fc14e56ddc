#include "services/render/list_ahead.h"

#include <cmark-gfm/node.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace tl::render {
namespace {

// Whether item writes the same each time: a quote in it gives its alert
// marker up to the writer the first time.
bool writes_alike(cmark_node* item) {
    for (cmark_node* child = item->first_child; child; child = child->next) {
        if (!CMARK_NODE_BLOCK_P(child)) continue;
        if (child->type == CMARK_NODE_BLOCK_QUOTE || !writes_alike(child)) return false;
    }
    return true;
}

// The form kept aside is held in pieces of about this size: it stands beside
// the HTML, and growing it whole would hold it twice for a moment, a step
// that shows at the peak.
constexpr std::size_t kAsidePiece = 1 << 20;

}  // namespace

void open_list(HtmlOut& out, cmark_node* list, std::size_t k) {
    const int start = list->as.list.start + static_cast<int>(k);
    if (list->as.list.list_type == CMARK_BULLET_LIST) {
        out.put("<ul>\n");
    } else if (start == 1) {
        out.put("<ol>\n");
    } else {
        out.put("<ol start=\"");
        out.put(std::to_string(start));
        out.put("\">\n");
    }
}

void next_list_part(HtmlOut& out, cmark_node* list, std::size_t k) {
    out.cr();
    out.put(list->as.list.list_type == CMARK_BULLET_LIST ? "</ul>\n" : "</ol>\n");
    open_list(out, list, k);
}

void ListAhead::take(std::string& out, cmark_node* list, const WriteItem& write, const TakeOut& take_out) {
    if (!(list->flags & CMARK_NODE__OPEN) || (count_ > 0 && list != list_)) return;
    // An item taken made the list loose for good: from then on only the
    // loose form is written, to out.
    if (count_ > 0 && !loose_ && (list->flags & CMARK_NODE__LIST_LOOSE)) {
        put_aside(out);
        loose_ = true;
    }
    std::string piece;
    HtmlOut tight(out), loose(loose_ ? out : piece);
    const bool was_tight = list->as.list.tight;
    for (cmark_node* item = list->first_child; item && item->next && !(item->flags & CMARK_NODE__OPEN);) {
        if (!writes_alike(item)) break;
        cmark_node* next = item->next;
        if (count_ == 0) {
            list_ = list;
            tight.cr();
            tight_start_ = out.size();
            open_list(tight, list, 0);
            open_list(loose, list, 0);
        } else if (count_ % kItemsPerPart == 0) {
            if (!loose_) next_list_part(tight, list, count_);
            next_list_part(loose, list, count_);
        }
        list->as.list.tight = false;
        write(item, loose_ ? out : piece);
        if (!loose_) {
            list->as.list.tight = true;
            write(item, out);
            keep_aside(piece);
        }
        list->as.list.tight = was_tight;
        if (!take_out(item)) throw std::logic_error("a closed list item could not be taken out");
        cmark_node_free(item);
        ++count_;
        item = next;
    }
}

void ListAhead::keep_aside(std::string& piece) {
    if (aside_.empty() || aside_.back().size() + piece.size() > kAsidePiece) {
        aside_.emplace_back();
        aside_.back().reserve(std::max(kAsidePiece, piece.size()));
    }
    aside_.back() += piece;
    piece.clear();
}

void ListAhead::put_aside(std::string& out) {
    out.resize(tight_start_);
    for (std::string& piece : aside_) {
        out += piece;
        piece = std::string();
    }
    aside_.clear();
}

void ListAhead::settle(std::string& out) {
    if (!loose_ && !list_->as.list.tight) put_aside(out);
    *this = ListAhead();
}

}  // namespace tl::render
