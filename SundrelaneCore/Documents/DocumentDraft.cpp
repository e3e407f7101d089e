/*
 * Parses the Markdown afresh on each call and looks for a table among the blocks the parser
 * returns; nothing is cached in the draft.
 */
#include "Documents/DocumentDraft.hpp"

#include <algorithm>

#include "Library/MarkdownBlocks.hpp"

namespace sundrelane {

bool DocumentDraft::hasTable() const {
  const auto blocks = MarkdownBlocks::parse(markdown);
  return std::any_of(blocks.begin(), blocks.end(), [](const MarkdownBlock& block) {
    return std::holds_alternative<MarkdownBlock::Table>(block.value);
  });
}

}  // namespace sundrelane
