// Display formulas as blocks: a line that starts with exactly "$$" (indented
// less than four columns) and holds no other unescaped "$$" opens a formula
// that takes the lines after it as they stand, up to the first line holding an
// unescaped "$$". Inside, no line starts a list, heading or quote and no
// Markdown runs, as in a fenced code block:
//
//     $$
//     f(x) = \begin{cases}
//     - x & x < 0 \\ x & \text{else}
//     \end{cases}
//     $$
//
// It is written as the paragraph holding one display formula that the same
// lines make when nothing in them ends the paragraph. When that line has more
// than white space after its "$$", or a blank line or the end of the
// container comes first, the lines read so far are an ordinary paragraph, so a
// stray "$$" changes no more than its paragraph. "$$x$$" on one line stays an
// inline formula (maths.cpp). The page's built-in renderer follows the same
// rules (src/js/md-maths-block.js).
#include "services/render/ext/extension_row.h"
#include "services/render/ext/maths_common.h"

#include <cmark-gfm/node.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tl::render::ext {
namespace {

// The core adds every line of a code block to it raw and opens no other block
// inside one, so while it is read a formula is a code block that carries this
// extension (then only this extension decides which lines continue it). After
// the parse it becomes a paragraph holding one of these leaves.
cmark_node_type g_formula = CMARK_NODE_NONE;

// How a block's last line ended it, kept in the code block's fence length:
// still open, a formula, or the lines of a paragraph.
constexpr std::uint8_t kOpen = 0;
constexpr std::uint8_t kFormula = 1;
constexpr std::uint8_t kProse = 2;

std::string_view line_of(const unsigned char* input, int len, int from) {
    std::string_view line(reinterpret_cast<const char*>(input) + from, static_cast<std::size_t>(len - from));
    while (!line.empty() &&
           (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Where the first unescaped "$$" at or after `from` starts, or npos.
std::size_t closing_at(std::string_view line, std::size_t from) {
    for (std::size_t j = from; j + 1 < line.size(); ++j) {
        if (line[j] == '$' && line[j + 1] == '$' && !escaped(bytes(line), 0, static_cast<bufsize_t>(j)))
            return j;
    }
    return std::string_view::npos;
}

bool opens(std::string_view line) {
    return line.size() >= 2 && line[0] == '$' && line[1] == '$' && (line.size() == 2 || line[2] != '$') &&
           closing_at(line, 2) == std::string_view::npos;
}

cmark_node* try_opening(cmark_syntax_extension* self, int indented, cmark_parser* parser, cmark_node* parent,
                        unsigned char* input, int len) {
    if (indented) return nullptr;
    const int first = cmark_parser_get_first_nonspace(parser);
    if (!opens(line_of(input, len, first))) return nullptr;
    cmark_node* block = cmark_parser_add_child(parser, parent, CMARK_NODE_CODE_BLOCK, first + 1);
    cmark_node_set_syntax_extension(block, self);
    block->as.code.fenced = false;
    block->as.code.fence_length = kOpen;
    cmark_parser_advance_offset(parser, reinterpret_cast<const char*>(input),
                                first - cmark_parser_get_offset(parser), 0);
    return block;
}

// Whether this line, what is left of it after its containers' markers, goes
// into the block; a blank line ends an open block as a paragraph.
int continues(cmark_syntax_extension*, cmark_parser* parser, unsigned char* input, int len,
              cmark_node* block) {
    if (block->as.code.fence_length != kOpen) return 0;
    if (cmark_parser_is_blank(parser)) {
        block->as.code.fence_length = kProse;
        return 0;
    }
    const std::string_view line = line_of(input, len, cmark_parser_get_offset(parser));
    const std::size_t at = closing_at(line, 0);
    if (at != std::string_view::npos) block->as.code.fence_length = at + 2 == line.size() ? kFormula : kProse;
    return 1;
}

// A block whose lines make no formula is the paragraph they make: its lines go
// back to it without their indentation, as a paragraph's lines are kept, and
// the core reads them as Markdown. Called as the core is about to read the
// inline content of each block.
int reads_as_paragraph(cmark_syntax_extension*, cmark_node* node) {
    if (node->type != CMARK_NODE_CODE_BLOCK || node->as.code.fence_length == kFormula) return 0;
    const cmark_chunk& literal = node->as.code.literal;
    cmark_strbuf_clear(&node->content);
    bool line_start = true;
    for (bufsize_t i = 0; i < literal.len; ++i) {
        const unsigned char c = literal.data[i];
        if (line_start && (c == ' ' || c == '\t')) continue;
        line_start = c == '\n' || c == '\r';
        cmark_strbuf_putc(&node->content, c);
    }
    cmark_node_set_syntax_extension(node, nullptr);
    cmark_node_set_type(node, CMARK_NODE_PARAGRAPH);
    return 1;
}

// The lines as read, without the trailing white space of the last one, and
// with every line break as "\n".
std::string source_of(const cmark_chunk& literal) {
    std::string source;
    source.reserve(static_cast<std::size_t>(literal.len));
    for (bufsize_t i = 0; i < literal.len; ++i) {
        const char c = static_cast<char>(literal.data[i]);
        if (c == '\r') {
            if (i + 1 < literal.len && literal.data[i + 1] == '\n') continue;
            source.push_back('\n');
        } else {
            source.push_back(c);
        }
    }
    while (!source.empty() && (source.back() == '\n' || source.back() == ' ' || source.back() == '\t'))
        source.pop_back();
    return source;
}

// The formulas of the finished tree: found by a walk rather than kept as they
// open, because a footnote definition nobody refers to is freed with its blocks.
std::vector<cmark_node*> formula_blocks(cmark_syntax_extension* self, cmark_node* root) {
    std::vector<cmark_node*> found;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (ev != CMARK_EVENT_ENTER) continue;
        if (node->type == CMARK_NODE_CODE_BLOCK && node->extension == self) found.push_back(node);
        // Only blocks matter: skip the inline content of leaf blocks.
        if (node->first_child && CMARK_NODE_INLINE_P(node->first_child))
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
    }
    cmark_iter_free(iter);
    return found;
}

cmark_node* postprocess(cmark_syntax_extension* self, cmark_parser*, cmark_node* root) {
    for (cmark_node* block : formula_blocks(self, root)) {
        const std::string source = source_of(block->as.code.literal);
        cmark_node* leaf =
            cmark_node_new_with_mem_and_ext(g_formula, cmark_get_default_mem_allocator(), self);
        cmark_strbuf_put(&leaf->content, reinterpret_cast<const unsigned char*>(source.data()),
                         static_cast<bufsize_t>(source.size()));
        cmark_node_set_syntax_extension(block, nullptr);
        cmark_node_set_type(block, CMARK_NODE_PARAGRAPH);
        cmark_node_append_child(block, leaf);
    }
    return root;
}

const char* type_string(cmark_syntax_extension*, cmark_node* node) {
    if (node->type == g_formula) return "maths_block";
    return node->type == CMARK_NODE_CODE_BLOCK ? "maths_block_open" : "<unknown>";
}

cmark_syntax_extension* create() {
    cmark_syntax_extension* ext = cmark_syntax_extension_new("tl-maths-block");
    g_formula = cmark_syntax_extension_add_node(1);
    cmark_syntax_extension_set_get_type_string_func(ext, type_string);
    cmark_syntax_extension_set_can_contain_func(ext, holds_nothing);
    cmark_syntax_extension_set_open_block_func(ext, try_opening);
    cmark_syntax_extension_set_match_block_func(ext, continues);
    cmark_syntax_extension_set_contains_inlines_func(ext, reads_as_paragraph);
    cmark_syntax_extension_set_postprocess_func(ext, postprocess);
    return ext;
}

bool may_apply(std::string_view text) {
    return text.find("$$") != std::string_view::npos;
}

bool write_node(HtmlOut& out, cmark_node* node, bool entering) {
    if (node->type != g_formula) return false;
    if (entering) {
        write_formula(
            out, true,
            {reinterpret_cast<const char*>(node->content.ptr), static_cast<std::size_t>(node->content.size)});
    }
    return true;
}

}  // namespace

extern const ExtensionRow maths_block{create, may_apply, write_node, nullptr, nullptr};

}  // namespace tl::render::ext
