#include "Base/Speaker.hpp"

#include <type_traits>
#include <variant>

#include "Library/MarkdownBlocks.hpp"
#include "Records/SafeMarkdown.hpp"

namespace orvik {

using namespace sundrelane;

std::string speakable(const std::string& markdown) {
  std::string out;
  const auto line = [&out](std::string_view inlineMarkdown) {
    const std::string words = SafeMarkdown::renderWithPageLinks(inlineMarkdown).text;
    if (words.empty()) return;
    if (!out.empty()) out += '\n';
    out += words;
  };
  for (const MarkdownBlock& block : MarkdownBlocks::parse(markdown)) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, MarkdownBlock::List>) {
            for (const auto& item : value.items) line(item.text);
          } else if constexpr (std::is_same_v<T, MarkdownBlock::Table>) {
            for (const auto& row : value.rows)
              for (const auto& cell : row) line(cell);
          } else if constexpr (std::is_same_v<T, MarkdownBlock::Rule>) {
          } else {
            line(value.text);
          }
        },
        block.value);
  }
  return out;
}

}  // namespace orvik
