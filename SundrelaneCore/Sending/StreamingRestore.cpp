#include "Sending/StreamingRestore.hpp"

#include <utility>

namespace sundrelane {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `name` can still grow into a tag name followed by "]": upper-case letters and underscores, the
// first a letter, then digits only after an underscore.
bool mayBecomeTagName(std::string_view name) {
  if (name.empty()) return true;
  if (!isUpper(name.front())) return false;
  std::size_t i = 1;
  while (i < name.size() && (isUpper(name[i]) || name[i] == '_')) ++i;
  if (i == name.size()) return true;
  if (name[i - 1] != '_') return false;
  while (i < name.size() && isDigit(name[i])) ++i;
  return i == name.size();
}

// Whether text starting at "[" may still, with more text after it, turn into (or extend) something that
// restoring replaces: a tag "[NAME_1]", an escaped tag "[literal:NAME_1]" or an escape marker "[literal::".
bool mayStillChange(std::string_view open) {
  constexpr std::string_view literal = "[literal";
  if (open.size() <= literal.size()) return literal.starts_with(open) || mayBecomeTagName(open.substr(1));
  if (!open.starts_with(literal)) return mayBecomeTagName(open.substr(1));
  std::string_view rest = open.substr(literal.size());
  if (rest.front() != ':') return false;
  rest.remove_prefix(1);
  // More colons extend a marker; a tag name after one colon may still become an escaped tag.
  return rest.find_first_not_of(':') == std::string_view::npos || mayBecomeTagName(rest);
}

}  // namespace

StreamingRestore::StreamingRestore(std::function<std::string(std::string_view)> restore)
    : restore_(std::move(restore)) {}

const std::string& StreamingRestore::append(std::string_view piece) {
  // Every path below only cuts back to a settled size or appends, and settled sizes only grow.
  changedFrom_ = settled_;
  std::size_t from = 0;
  // Each "[" in the piece closes what was open before it: nothing restoring replaces spans a "[".
  for (std::size_t bracket = piece.find('['); bracket != std::string_view::npos; bracket = piece.find('[', from)) {
    if (!open_.empty()) {
      open_.append(piece.substr(from, bracket - from));
      whole_.resize(settled_);
      whole_ += restore_(open_);
    } else {
      whole_.resize(settled_);
      whole_.append(piece.substr(from, bracket - from));
    }
    settled_ = whole_.size();
    open_.clear();
    open_.push_back('[');
    from = bracket + 1;
  }
  const std::string_view rest = piece.substr(from);
  if (open_.empty()) {
    whole_.append(rest);
    settled_ = whole_.size();
    return whole_;
  }
  open_.append(rest);
  restoreOpenPart();
  return whole_;
}

void StreamingRestore::restoreOpenPart() {
  whole_.resize(settled_);
  whole_ += restore_(open_);
  if (!mayStillChange(open_)) {
    settled_ = whole_.size();
    open_.clear();
  }
}

}  // namespace sundrelane
