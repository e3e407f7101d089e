#include "Guard/TermMatcher.hpp"

#include <algorithm>
#include <deque>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace sundrelane {

namespace {

uint64_t edgeKey(int32_t node, char16_t unit) { return (static_cast<uint64_t>(node) << 16) | unit; }

// The full case folding of one scalar, appended to `out`; plain ASCII is only lower-cased.
void appendFolded(UChar32 c, std::u16string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    return;
  }
  icu::UnicodeString scalar(c);
  scalar.foldCase(U_FOLD_CASE_DEFAULT);
  out.append(scalar.getBuffer(), static_cast<std::size_t>(scalar.length()));
}

}  // namespace

TermMatcher::TermMatcher(const std::vector<std::string>& terms) {
  nodes_.emplace_back();
  rootChildren_.fill(-1);
  for (std::size_t index = 0; index < terms.size(); ++index) {
    const icu::UnicodeString term = Text::toUnicodeString(terms[index]);
    std::u16string folded;
    for (int32_t i = 0; i < term.length();) {
      const UChar32 c = term.char32At(i);
      appendFolded(c, folded);
      i += U16_LENGTH(c);
    }
    if (folded.empty()) continue;
    int32_t node = 0;
    for (char16_t unit : folded) {
      int32_t next = child(node, unit);
      if (next < 0) {
        next = static_cast<int32_t>(nodes_.size());
        const int32_t depth = nodes_[static_cast<std::size_t>(node)].depth + 1;
        nodes_.emplace_back();
        nodes_.back().depth = depth;
        edges_.emplace(edgeKey(node, unit), next);
        if (node == 0 && unit < rootChildren_.size()) rootChildren_[unit] = next;
      }
      node = next;
    }
    nodes_[static_cast<std::size_t>(node)].terms.push_back(index);
  }
  int32_t deepest = 0;
  for (const Node& node : nodes_) deepest = std::max(deepest, node.depth);
  while (ringMask_ < static_cast<std::size_t>(deepest)) ringMask_ = ringMask_ * 2 + 1;
  // Fail links breadth first: a node's fail is the longest proper suffix of its path that is a path too.
  std::vector<std::vector<std::pair<char16_t, int32_t>>> children(nodes_.size());
  for (const auto& [key, target] : edges_)
    children[static_cast<std::size_t>(key >> 16)].emplace_back(static_cast<char16_t>(key & 0xFFFF), target);
  std::deque<int32_t> queue;
  for (const auto& [unit, target] : children[0]) queue.push_back(target);
  while (!queue.empty()) {
    const int32_t node = queue.front();
    queue.pop_front();
    for (const auto& [unit, target] : children[static_cast<std::size_t>(node)]) {
      int32_t fail = nodes_[static_cast<std::size_t>(node)].fail;
      while (fail != 0 && child(fail, unit) < 0) fail = nodes_[static_cast<std::size_t>(fail)].fail;
      const int32_t next = child(fail, unit);
      Node& entry = nodes_[static_cast<std::size_t>(target)];
      entry.fail = next >= 0 && next != target ? next : 0;
      const Node& failNode = nodes_[static_cast<std::size_t>(entry.fail)];
      entry.outputLink = failNode.terms.empty() ? failNode.outputLink : entry.fail;
      queue.push_back(target);
    }
  }
}

int32_t TermMatcher::child(int32_t node, char16_t unit) const {
  if (node == 0 && unit < rootChildren_.size()) return rootChildren_[unit];
  const auto found = edges_.find(edgeKey(node, unit));
  return found == edges_.end() ? -1 : found->second;
}

std::vector<TermMatcher::Occurrence> TermMatcher::occurrences(const icu::UnicodeString& text) const {
  std::vector<Occurrence> out;
  if (nodes_.size() == 1) return out;
  // The text is folded as it is read. For the last folded units (as many as the deepest term has) a ring keeps
  // where each unit's scalar starts in the text and whether the unit is the first of that scalar's folding
  // (an occurrence must not split a folding); per-unit tables of the whole text would cost more to fill than
  // the walk itself.
  struct Recent {
    int32_t scalarStart = 0;
    bool firstOfScalar = false;
  };
  std::vector<Recent> ring(ringMask_ + 1);
  std::u16string folding;
  std::size_t position = 0;  // folded units read so far
  int32_t node = 0;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    const int32_t end = i + U16_LENGTH(c);
    folding.clear();
    appendFolded(c, folding);
    for (std::size_t k = 0; k < folding.size(); ++k, ++position) {
      const char16_t unit = folding[k];
      ring[position & ringMask_] = Recent{i, k == 0};
      int32_t next = child(node, unit);
      while (next < 0 && node != 0) {
        node = nodes_[static_cast<std::size_t>(node)].fail;
        next = child(node, unit);
      }
      node = next < 0 ? 0 : next;
      if (k + 1 != folding.size()) continue;
      const Node& reached = nodes_[static_cast<std::size_t>(node)];
      for (int32_t hit = reached.terms.empty() ? reached.outputLink : node; hit >= 0;
           hit = nodes_[static_cast<std::size_t>(hit)].outputLink) {
        const Node& found = nodes_[static_cast<std::size_t>(hit)];
        const Recent& first = ring[(position + 1 - static_cast<std::size_t>(found.depth)) & ringMask_];
        if (!first.firstOfScalar) continue;
        const auto start = static_cast<std::size_t>(first.scalarStart);
        const Text::Range range{start, static_cast<std::size_t>(end) - start};
        for (std::size_t term : found.terms) out.push_back(Occurrence{term, range});
      }
    }
    i = end;
  }
  return out;
}

}  // namespace sundrelane
