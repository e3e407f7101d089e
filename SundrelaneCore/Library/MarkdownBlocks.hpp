#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Library/MarkdownBlock.hpp"

// The one block model of Markdown: a small, line-based grammar that the rich-text renderer, the document
// writer and the speech text all rely on.
namespace sundrelane::MarkdownBlocks {

// Cuts `markdown` into a flat list of blocks: headings, paragraphs, lists, fenced code, quotes, pipe tables
// and rules. "\r\n" reads as "\n". Only markers, fence lines, table separator lines, blank lines and
// surrounding white space (spaces, tabs and other space separators) are removed; everything else reaches
// some block. Pure and stateless: any thread, also at the same time. Throws only std::bad_alloc, or
// std::runtime_error when ICU's character data cannot be loaded.
std::vector<MarkdownBlock> parse(std::string_view markdown);

// parse's blocks, and how much of them no text appended to `markdown` can change: the first
// `settledBlocks` blocks come from the text before byte `settledBytes`, and for `markdown` and every text
// that continues it, parse gives those blocks followed by parse of the text from `settledBytes` on. The
// cut falls after a whole line (one that ends in "\n") that leaves nothing open: a blank line, a heading, a
// rule or a closing fence, read outside code. Text with "\r\n" settles nothing. Like parse: pure, any
// thread.
struct Growing {
  std::vector<MarkdownBlock> blocks;
  std::size_t settledBlocks = 0;
  std::size_t settledBytes = 0;
};
Growing parseGrowing(std::string_view markdown);

}  // namespace sundrelane::MarkdownBlocks
