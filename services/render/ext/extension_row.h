// One Markdown syntax extension as the renderer sees it: how it is made, when
// a parse needs it and how the nodes it adds are written. Each extension is
// one file in this folder that defines its row; rows.cpp lists them. The
// parser configuration walks the list, and the HTML writer hands each node
// that carries an extension to that extension's row.
#pragma once

#include "services/render/html_out.h"

#include <cmark-gfm-extension_api.h>

#include <span>
#include <string_view>

namespace tl::render::ext {

struct ExtensionRow {
    // Builds the extension and registers the node types it adds. Runs once
    // per process, before the first parse.
    cmark_syntax_extension* (*create)();
    // Whether text may hold the syntax. Set for passes over the whole finished
    // tree, so that ordinary documents skip a walk they cannot use; null
    // attaches the extension to every parse.
    bool (*may_apply_to_text)(std::string_view text);
    // Writes a node that carries this extension, on entering and on leaving
    // it; answers false to leave the node to the core writer. Null when the
    // extension only adds core nodes (links, text).
    bool (*write_node)(HtmlOut& out, cmark_node* node, bool entering);
    // Forgets what the extension remembers while it reads one block's
    // inlines, on the thread of the parse. Called before the inlines of a
    // document, or of each block of a document read a block at a time, are
    // read (the blocks written before may have been freed and their memory
    // reused). Null when it remembers nothing.
    void (*before_inlines)();
    // Whether the extension's pass over the finished tree needs this
    // block whole, should it be a paragraph, told from its lines before its
    // inlines are read; otherwise a long paragraph may be finished and
    // written in parts. Null when it needs none whole.
    bool (*needs_whole)(cmark_node* block);
};

// Every extension in the order it attaches to a parse. Passes over the tree
// run in this order, on text nodes merged already.
std::span<const ExtensionRow* const> extension_rows();

}  // namespace tl::render::ext
