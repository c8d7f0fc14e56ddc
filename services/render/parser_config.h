// The one parser configuration: CommonMark with footnotes and the syntax
// extensions listed in ext/rows.cpp.
#pragma once

#include "services/render/cmark_handles.h"
#include "services/render/html_out.h"

#include <functional>
#include <string_view>
#include <vector>

namespace tl::render {

// Options the parse runs with; the writer has no options of its own.
int parser_options();

// Parses text into a document tree. The extensions are made on first use.
NodePtr parse_markdown(std::string_view text);

// A parse that stops at the blocks: the writer reads each block's inlines as
// it comes to it and frees the block once written, so a render holds the
// document's blocks and one block's inlines instead of the whole inline tree
// (up to a 168-byte node per input byte). The tree it gives is the same one
// parse_markdown gives, a block at a time.
class BlockByBlockParse {
public:
    // A parser for text, with the extensions it may use; text must outlive it.
    explicit BlockByBlockParse(std::string_view text);

    // Reads the blocks of the text. With closed and no link reference or
    // footnote definition in the text (nothing after a block can change how
    // it reads), closed is called with the document every so often while the
    // blocks are read, and may write and free the document's children that
    // the parser has closed.
    void read_blocks(const std::function<void(cmark_node* document)>& closed = {});
    // The document once read, its blocks closed, no inline read yet.
    cmark_node* document() const { return document_.get(); }
    // Reads the inlines of block and runs the extensions' passes over it,
    // once; blocks must come in document order. False when already done.
    // A table's body rows are kept as text until then: each row, finished,
    // brings the next one after it.
    // With part, a long paragraph is handed to it in parts as it is read:
    // every child but the last is final, and part writes and frees them.
    bool finish_block(cmark_node* block, const std::function<void(cmark_node*)>& part = {});
    // finish_block for every block of subtree, in order.
    void finish_blocks_in(cmark_node* subtree);
    // Takes item, a closed item of a list still read that is not its last,
    // out of its list, which keeps whether the item made it loose; false
    // when it is no such item.
    bool take_closed_item(cmark_node* item);
    // A footnote definition that place_footnotes moves to the end or drops.
    bool is_placed_footnote(cmark_node* node) const;
    // After the last block: the definitions referred to become the last
    // children of the document, in the order of their first reference, and
    // the others are freed.
    void place_footnotes();

private:
    std::string_view text_;
    // Whether an extension's pass needs a block whole; set with parser_.
    std::vector<bool (*)(cmark_node*)> whole_tests_;
    ParserPtr parser_;
    NodePtr document_;
};

// Writes a node that carries one of the extensions through that extension's
// row; false when the node is the core writer's to write.
bool write_extension_node(HtmlOut& out, cmark_node* node, bool entering);

}  // namespace tl::render
