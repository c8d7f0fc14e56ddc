#include "services/render/html_writer.h"

#include "services/render/alert_marker.h"
#include "services/render/cmark_handles.h"
#include "services/render/email_links.h"
#include "services/render/html_out.h"
#include "services/render/list_ahead.h"
#include "services/render/paragraph_parts.h"
#include "services/render/parser_config.h"

#include <cmark-gfm/node.h>

#include <string_view>
#include <vector>

namespace tl::render {
namespace {

// Borrows the chunk's bytes without a copy, so the view holds only while the node keeps them.
std::string_view literal_of(const cmark_chunk& chunk) {
    return {reinterpret_cast<const char*>(chunk.data), static_cast<std::size_t>(chunk.len)};
}

class Writer {
public:
    // With blocks, each block's inlines are read as the writer comes to it
    // and each block is freed once written.
    Writer(std::string& out, BlockByBlockParse* blocks) : raw_(out), out_(out), blocks_(blocks) {}

    // Writes and frees the document's first children that the parser has
    // closed, the last excepted.
    void write_closed(cmark_node* document) {
        for (cmark_node* block = document->first_child;
             block && block != document->last_child && !(block->flags & CMARK_NODE__OPEN);) {
            cmark_node* next = block->next;
            write(block);
            block = next;
        }
        // A list still read at the document's end has its closed items
        // written ahead.
        cmark_node* last = document->last_child;
        if (last && last->type == CMARK_NODE_LIST) {
            ahead_.take(
                raw_, last,
                [this](cmark_node* item, std::string& html) {
                    blocks_->finish_blocks_in(item);
                    Writer(html, nullptr).write(item);
                },
                [this](cmark_node* item) { return blocks_->take_closed_item(item); });
        }
    }

    void write(cmark_node* root) {
        IterPtr iter(cmark_iter_new(root));
        for (cmark_event_type ev; (ev = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
            cmark_node* node = cmark_iter_get_node(iter.get());
            const bool entering = ev == CMARK_EVENT_ENTER;
            if (plain_) {
                if (node == plain_) {
                    close_image(node);
                } else if (entering) {
                    write_plain(node);
                }
                continue;
            }
            if (blocks_ && CMARK_NODE_BLOCK_P(node) && !take_block(iter.get(), node, entering)) continue;
            write_node(node, entering);
            const bool whole = !entering || is_leaf(static_cast<cmark_node_type>(node->type));
            if (whole) parts_.after(out_, node);
            // The iterator has already stepped past a node it is done with.
            // Footnote definitions stay: references written later name them.
            if (blocks_ && whole && CMARK_NODE_BLOCK_P(node) && node->type != CMARK_NODE_DOCUMENT &&
                node->type != CMARK_NODE_FOOTNOTE_DEFINITION)
                cmark_node_free(node);
        }
    }

private:
    // Gets a block ready to be written, reading its inlines on entering it;
    // false when it is not written here. A footnote definition is read where
    // it stands, so its references are numbered in document order, and
    // written with the others at the end; the iterator steps over it.
    bool take_block(cmark_iter* iter, cmark_node* node, bool entering) {
        if (node->type == CMARK_NODE_DOCUMENT) {
            if (!entering) write_footnotes(node);
            return true;
        }
        if (!footnotes_placed_ && blocks_->is_placed_footnote(node)) {
            blocks_->finish_blocks_in(node);
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            // Its parent is freed once written; the document keeps it.
            if (node->parent != blocks_->document()) cmark_node_append_child(blocks_->document(), node);
            return false;
        }
        if (!entering) return true;
        // A quote's first paragraph, opened as the quote was.
        if (node == opened_in_parts_) {
            opened_in_parts_ = nullptr;
            return false;
        }
        part_opened_ = false;
        // Any block: one may become a paragraph as its inlines are read.
        const bool finished = blocks_->finish_block(node, [this](cmark_node* p) { write_part(p); });
        if (finished) cmark_iter_reset(iter, node, CMARK_EVENT_ENTER);
        // A paragraph written in parts has its opening written already.
        return !part_opened_;
    }

    // Writes and frees the children of a paragraph being read but its last,
    // opening the paragraph first.
    void write_part(cmark_node* paragraph) {
        if (!part_opened_) {
            write_node(paragraph, true);
            part_opened_ = true;
        }
        for (cmark_node* child = paragraph->first_child; child != paragraph->last_child;) {
            cmark_node* next = child->next;
            write(child);
            cmark_node_free(child);
            child = next;
        }
    }

    void write_footnotes(cmark_node* document) {
        blocks_->place_footnotes();
        footnotes_placed_ = true;
        for (cmark_node* definition = document->first_child; definition;) {
            cmark_node* next = definition->next;
            write(definition);
            definition = next;
        }
    }

    void cr() { out_.cr(); }
    void put(std::string_view s) { out_.put(s); }
    void text(std::string_view s) { out_.text(s); }
    void url(std::string_view u) { out_.url(u); }

    // Inside an image only the text counts: it becomes the alt attribute.
    void write_plain(cmark_node* node) {
        switch (node->type) {
            case CMARK_NODE_TEXT:
            case CMARK_NODE_CODE:
            case CMARK_NODE_HTML_INLINE:
                text(literal_of(node->as.literal));
                break;
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK:
                put(" ");
                break;
            default:
                // An extension's leaf (a formula) keeps its source text as content.
                if (node->extension && !node->first_child && node->content.size > 0) {
                    text({reinterpret_cast<const char*>(node->content.ptr),
                          static_cast<std::size_t>(node->content.size)});
                }
                break;
        }
    }

    // Finishes the tag that the image case in write_node left open inside alt, then clears plain_
    // so that normal writing resumes with the next event.
    void close_image(cmark_node* image) {
        put("\"");
        if (image->as.link.title.len > 0) {
            put(" title=\"");
            text(literal_of(image->as.link.title));
            put("\"");
        }
        put(" />");
        plain_ = nullptr;
    }

    // The path is paragraph, item, list, so the grandparent decides. A paragraph in a block quote
    // within a tight item has the item as its grandparent and keeps its p tags.
    static bool in_tight_list(cmark_node* paragraph) {
        cmark_node* parent = paragraph->parent;
        cmark_node* grandparent = parent ? parent->parent : nullptr;
        return grandparent && grandparent->type == CMARK_NODE_LIST && grandparent->as.list.tight;
    }

    static bool is_leaf(cmark_node_type type) {
        switch (type) {
            case CMARK_NODE_CODE_BLOCK:
            case CMARK_NODE_HTML_BLOCK:
            case CMARK_NODE_THEMATIC_BREAK:
            case CMARK_NODE_TEXT:
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK:
            case CMARK_NODE_CODE:
            case CMARK_NODE_HTML_INLINE:
            case CMARK_NODE_FOOTNOTE_REFERENCE:
                return true;
            default:
                return false;
        }
    }

    void write_node(cmark_node* node, bool entering) {
        const cmark_node_type type = static_cast<cmark_node_type>(node->type);
        // Whether or not the iterator visits a leaf twice, it is written once.
        if (!entering && is_leaf(type)) return;
        if (entering && type == CMARK_NODE_ITEM) enter_item(node);
        if (type == CMARK_NODE_LINK) links_open_ += entering ? 1 : -1;
        if (write_extension_node(out_, node, entering)) return;
        switch (type) {
            case CMARK_NODE_DOCUMENT:
                if (!entering && footnotes_open_) put("</ol>\n</section>\n");
                return;
            case CMARK_NODE_BLOCK_QUOTE:
                write_block_quote(node, entering);
                return;
            case CMARK_NODE_LIST:
                write_list(node, entering);
                return;
            case CMARK_NODE_ITEM:
                write_item(entering);
                return;
            case CMARK_NODE_HEADING: {
                const char level = static_cast<char>('0' + node->as.heading.level);
                if (entering) cr();
                put(entering ? "<h" : "</h");
                out_.put(level);
                put(entering ? ">" : ">\n");
                return;
            }
            case CMARK_NODE_CODE_BLOCK:
                write_code_block(node);
                return;
            case CMARK_NODE_HTML_BLOCK:
                write_html_block(node);
                return;
            case CMARK_NODE_THEMATIC_BREAK:
                cr();
                put("<hr />\n");
                return;
            case CMARK_NODE_PARAGRAPH:
                write_paragraph(node, entering);
                return;
            case CMARK_NODE_FOOTNOTE_DEFINITION:
                write_footnote_definition(node, entering);
                return;
            case CMARK_NODE_TEXT:
                write_text(node);
                return;
            case CMARK_NODE_SOFTBREAK:
                put("\n");
                return;
            case CMARK_NODE_LINEBREAK:
                put("<br />\n");
                return;
            case CMARK_NODE_CODE:
                put("<code>");
                text(literal_of(node->as.literal));
                put("</code>");
                return;
            case CMARK_NODE_HTML_INLINE:
                text(literal_of(node->as.literal));
                return;
            case CMARK_NODE_EMPH:
                put(entering ? "<em>" : "</em>");
                return;
            case CMARK_NODE_STRONG:
                put(entering ? "<strong>" : "</strong>");
                return;
            case CMARK_NODE_LINK:
                write_link(node, entering);
                return;
            case CMARK_NODE_IMAGE:
                put("<img src=\"");
                url(literal_of(node->as.link.url));
                put("\" alt=\"");
                plain_ = node;
                return;
            case CMARK_NODE_FOOTNOTE_REFERENCE:
                write_footnote_reference(node);
                return;
            // Anything else (custom nodes never come from parsing) writes
            // only its children.
            default:
                return;
        }
    }

    // A text outside links, its e-mail addresses as links of their own.
    void write_text(cmark_node* node) {
        std::string_view rest = literal_of(node->as.literal);
        if (links_open_ == 0) {
            EmailScan scan(rest);
            std::size_t done = 0;
            for (EmailSpan e; scan.next(e);) {
                write_text_part(node, rest.substr(done, e.begin - done));
                write_email_link(out_, rest.substr(e.begin, e.end - e.begin));
                done = e.end;
                if (done < rest.size()) parts_.within(out_, node);
            }
            rest.remove_prefix(done);
        }
        write_text_part(node, rest);
    }

    void write_text_part(cmark_node* node, std::string_view part) {
        if (!parts_.write_text(out_, node, part)) text(part);
    }

    // An alert is written as a div of its kind with a title paragraph in
    // English; the page puts the title in the reader's language.
    void write_block_quote(cmark_node* node, bool entering) {
        cr();
        if (!entering) {
            put(alert_quotes_.back() ? "</div>\n" : "</blockquote>\n");
            alert_quotes_.pop_back();
            return;
        }
        // The marker is in the first paragraph's first line, read here: a
        // long paragraph in parts, the quote opened as soon as what is read
        // settles it. Any other first block holds none, and is read when it
        // is written (in parts, should it be a display formula that never
        // closed).
        cmark_node* first = node->first_child;
        if (blocks_ && first && first->type == CMARK_NODE_PARAGRAPH) {
            bool opened = false;
            part_opened_ = false;
            blocks_->finish_block(first, [&](cmark_node* paragraph) {
                if (!opened && !alert_marker_settled(paragraph)) return;
                if (!opened) open_quote(node);
                opened = true;
                write_part(paragraph);
            });
            if (part_opened_) opened_in_parts_ = first;
            if (opened) return;
        }
        open_quote(node);
    }

    void open_quote(cmark_node* node) {
        const std::string_view kind = take_alert_marker(node);
        alert_quotes_.push_back(!kind.empty());
        if (kind.empty()) {
            put("<blockquote>\n");
            return;
        }
        put("<div class=\"alert alert-");
        put(kind);
        put("\">\n<p class=\"alert-title\">");
        out_.put(static_cast<char>(kind[0] - 'a' + 'A'));
        put(kind.substr(1));
        put("</p>\n");
    }

    void write_list(cmark_node* node, bool entering) {
        const bool bullet = node->as.list.list_type == CMARK_BULLET_LIST;
        if (!entering) {
            put(bullet ? "</ul>\n" : "</ol>\n");
            list_items_.pop_back();
            return;
        }
        // Its items written ahead, the list is open already.
        if (const std::size_t taken = ahead_.taken_from(node)) {
            ahead_.settle(raw_);
            list_items_.push_back(taken);
            return;
        }
        cr();
        open_list(out_, node, 0);
        list_items_.push_back(0);
    }

    // Counts an item of the innermost open list, starting the list's next
    // part before it when the part is full. Task items too, which their
    // extension writes. An item written ahead of its list (by a writer of
    // its own) is counted when the list is.
    void enter_item(cmark_node* item) {
        if (list_items_.empty()) return;
        std::size_t& written = list_items_.back();
        if (written > 0 && written % kItemsPerPart == 0) next_list_part(out_, item->parent, written);
        ++written;
    }

    void write_item(bool entering) {
        if (!entering) {
            put("</li>\n");
            return;
        }
        cr();
        put("<li>");
    }

    void write_code_block(cmark_node* node) {
        cr();
        put("<pre><code");
        const std::string_view info = literal_of(node->as.code.info);
        if (!info.empty()) {
            // Only the first word of the info string names the language: "cpp numbered" gives
            // language-cpp. The math attribute below needs the whole info string to be "math".
            std::size_t word = 0;
            while (word < info.size() && info[word] != ' ' && info[word] != '\t') ++word;
            put(" class=\"language-");
            text(info.substr(0, word));
            put("\"");
            if (info == "math") put(" data-math-style=\"display\"");
        }
        put(">");
        text(literal_of(node->as.code.literal));
        put("</code></pre>\n");
    }

    // Raw HTML stays visible as text, never markup.
    void write_html_block(cmark_node* node) {
        std::string_view html = literal_of(node->as.literal);
        while (!html.empty() && (html.back() == '\n' || html.back() == '\r')) html.remove_suffix(1);
        cr();
        put("<p>");
        text(html);
        put("</p>\n");
    }

    // How many quotes hold node when nothing but plain quotes does; else 0.
    std::size_t plain_quotes_around(cmark_node* node) const {
        for (cmark_node* up = node->parent; up && up->type != CMARK_NODE_DOCUMENT; up = up->parent) {
            if (up->type != CMARK_NODE_BLOCK_QUOTE) return 0;
        }
        for (const bool alert : alert_quotes_) {
            if (alert) return 0;
        }
        return alert_quotes_.size();
    }

    void write_paragraph(cmark_node* node, bool entering) {
        // Only an alert's marker line leaves a paragraph without content.
        if (!node->first_child) return;
        const bool tight = in_tight_list(node);
        if (entering) {
            if (!tight) {
                cr();
                put("<p>");
                parts_.opened(out_, plain_quotes_around(node));
            }
            return;
        }
        if (node->parent && node->parent->type == CMARK_NODE_FOOTNOTE_DEFINITION && !node->next) {
            put(" ");
            write_backref(node->parent);
        }
        if (!tight) put("</p>\n");
    }

    void write_link(cmark_node* node, bool entering) {
        if (!entering) {
            put("</a>");
            return;
        }
        put("<a href=\"");
        url(literal_of(node->as.link.url));
        put("\"");
        if (node->as.link.title.len > 0) {
            put(" title=\"");
            text(literal_of(node->as.link.title));
            put("\"");
        }
        put(">");
    }

    // Ids and fragments use the definition's label, so a reference written in
    // another letter case still meets its definition.
    void label_href(std::string_view prefix, cmark_node* definition) {
        put(prefix);
        out_.url_part(literal_of(definition->as.literal));
    }
    // An id takes the label HTML-escaped, not percent-encoded as in label_href: browsers decode a
    // fragment before matching it, so #fn-%C3%A9 finds the id fn-é.
    void label_id(std::string_view prefix, cmark_node* definition) {
        put(prefix);
        text(literal_of(definition->as.literal));
    }

    void write_footnote_reference(cmark_node* node) {
        cmark_node* definition = node->parent_footnote_def;
        if (!definition) {
            text(literal_of(node->as.literal));
            return;
        }
        put("<sup class=\"footnote-ref\"><a href=\"");
        label_href("#fn-", definition);
        put("\" id=\"");
        label_id("fnref-", definition);
        // Repeat references need their own ids: the second one to "a" gets fnref-a-2. The first
        // has no suffix, and that is the one write_backref links to.
        if (node->footnote.ref_ix > 1) {
            put("-");
            put(std::to_string(node->footnote.ref_ix));
        }
        put("\">");
        text(literal_of(node->as.literal));
        put("</a></sup>");
    }

    void write_backref(cmark_node* definition) {
        // Both the last paragraph and the definition's exit may ask for the link; the first
        // request wins. Keeping one pointer is enough because definitions are written one after
        // another.
        if (backref_written_ == definition) return;
        backref_written_ = definition;
        put("<a href=\"");
        label_href("#fnref-", definition);
        put("\" class=\"footnote-backref\">\u21a9</a>");
    }

    void write_footnote_definition(cmark_node* node, bool entering) {
        if (entering) {
            if (!footnotes_open_) {
                cr();
                put("<section class=\"footnotes\" data-footnotes>\n<ol>\n");
                footnotes_open_ = true;
            }
            put("<li id=\"");
            label_id("fn-", node);
            put("\">\n");
            return;
        }
        // Still unwritten when the definition ends in something other than a paragraph, such as a
        // code block; the link then gets a line of its own.
        if (backref_written_ != node) {
            cr();
            write_backref(node);
        }
        cr();
        put("</li>\n");
    }

    std::string& raw_;  // what out_ writes to
    HtmlOut out_;
    BlockByBlockParse* blocks_;
    bool footnotes_placed_ = false;
    bool part_opened_ = false;               // the paragraph being read was opened by its first part
    cmark_node* opened_in_parts_ = nullptr;  // a quote's first paragraph, written in parts with it
    cmark_node* plain_ = nullptr;            // the image whose alt text is being written
    int links_open_ = 0;                     // links being written around the node
    ParagraphParts parts_;
    std::vector<std::size_t> list_items_;  // per open list: items written
    ListAhead ahead_;
    bool footnotes_open_ = false;
    cmark_node* backref_written_ = nullptr;
    std::vector<bool> alert_quotes_;  // per open block quote: written as an alert
};

}  // namespace

void write_html(cmark_node* root, std::string& out) {
    Writer(out, nullptr).write(root);
}

void write_html_of(std::string_view text, std::string& out) {
    BlockByBlockParse parse(text);
    Writer writer(out, &parse);
    parse.read_blocks([&](cmark_node* document) { writer.write_closed(document); });
    writer.write(parse.document());
}

}  // namespace tl::render
