#include "Library/MarkdownBlocks.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <unicode/utf8.h>

#include "Library/LineDiff.hpp"
#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::MarkdownBlocks {

namespace {

using Block = MarkdownBlock;

// ---- Characters ----

// ICU's "\s" is exactly the White_Space property, and "." matches anything but these line terminators.
bool isPatternSpace(char32_t c) noexcept { return Text::hasWhiteSpaceProperty(c); }
bool isLineTerminator(char32_t c) noexcept {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Whether the first character (grapheme cluster) of `text` is exactly the ASCII character `c`. Anything
// below U+0300 after it starts a new character, so the grapheme rules are consulted only when a mark or
// the like follows.
bool startsWithCharacter(std::string_view text, char c) {
  if (text.empty() || text.front() != c) return false;
  if (text.size() == 1 || static_cast<unsigned char>(text[1]) < 0xCC) return true;
  return Text::prefixCharacters(text, 1).size() == 1;
}

bool startsWithFence(std::string_view text) {
  return text.size() >= 3 && text.substr(0, 2) == "``" && startsWithCharacter(text.substr(2), '`');
}

// The scalar that ends just before byte `end` (not before `start`), moving `end` to its first byte.
char32_t previousScalar(std::string_view text, std::size_t start, std::size_t& end) noexcept {
  auto before = static_cast<std::int32_t>(end);
  UChar32 c;
  U8_PREV_OR_FFFD(text.data(), static_cast<std::int32_t>(start), before, c);
  end = static_cast<std::size_t>(before);
  return static_cast<char32_t>(c);
}

// The bytes of `text` without white space (space separators and tab; no line breaks) at either end.
std::string_view trimmed(std::string_view text) noexcept {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!Text::isWhitespace(Text::nextScalar(text, next))) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t before = end;
    if (!Text::isWhitespace(previousScalar(text, start, before))) break;
    end = before;
  }
  return text.substr(start, end - start);
}

// ---- Patterns ----

// A heading line: "^(#{1,6})\s+(.*?)\s*#*\s*$". Run by hand in linear time, with exactly the regular
// expression's result: as a backtracking match the lazy group costs cubic time on a long run of spaces,
// and heading lines come from model replies and imported files.
// The hashes must be followed by white space; the text starts after all of that white space and ends
// where the longest tail of white space, hashes and white space begins; the text may hold no line
// terminator.
struct HeadingMatch {
  int level = 0;
  std::string_view text;
};

std::optional<HeadingMatch> matchHeading(std::string_view line) noexcept {
  const std::size_t hashes = std::min(line.find_first_not_of('#'), line.size());
  if (hashes == 0 || hashes > 6 || hashes == line.size()) return std::nullopt;
  std::size_t start = hashes;
  if (!isPatternSpace(Text::nextScalar(line, start))) return std::nullopt;
  while (start < line.size()) {
    std::size_t next = start;
    if (!isPatternSpace(Text::nextScalar(line, next))) break;
    start = next;
  }

  std::size_t end = line.size();
  const auto skipBack = [&](auto&& accepts) {
    while (end > start) {
      std::size_t before = end;
      if (!accepts(previousScalar(line, start, before))) return;
      end = before;
    }
  };
  skipBack(isPatternSpace);
  skipBack([](char32_t c) { return c == U'#'; });
  skipBack(isPatternSpace);

  const std::string_view text = line.substr(start, end - start);
  for (std::size_t offset = 0; offset < text.size();)
    if (isLineTerminator(Text::nextScalar(text, offset))) return std::nullopt;
  return HeadingMatch{static_cast<int>(hashes), text};
}

const Regex& rulePattern() {
  static const Regex pattern(R"(^(?:-{3,}|\*{3,}|_{3,})$)");
  return pattern;
}

const Regex& tableSeparatorPattern() {
  static const Regex pattern(R"(^\s*\|?\s*:?-{2,}:?\s*(?:\|\s*:?-{2,}:?\s*)*\|?\s*$)");
  return pattern;
}

// Groups: 1 indentation, 2 bullet, 3 number, 4 text.
const Regex& listItemPattern() {
  static const Regex pattern(R"(^(\s*)(?:([-*+])|(\d{1,3})[.)])\s+(.*)$)");
  return pattern;
}

// The first match, or nothing when none exists or ICU gives up on the line (which then falls through to
// the later cases, as a line that does not match).
std::optional<Regex::Match> firstMatch(const Regex& pattern, const Regex::Subject& subject) {
  try {
    return pattern.firstMatch(subject);
  } catch (const RegexError&) {
    return std::nullopt;
  }
}

// Whether the list-item pattern could match: after leading white space comes a bullet or a digit.
bool couldBeListItem(std::string_view line) noexcept {
  std::size_t offset = 0;
  while (offset < line.size()) {
    const char32_t c = Text::nextScalar(line, offset);
    if (isPatternSpace(c)) continue;
    return c == U'-' || c == U'*' || c == U'+' || Text::isNumber(c);
  }
  return false;
}

// Lines turn into UTF-16 only when a pattern must run on them, and then once: the trimmed form is cut
// from the converted line. The table test looks one line ahead, so the last two conversions are kept.
class Subjects {
 public:
  explicit Subjects(const std::vector<std::string_view>& lines) : lines_(lines) {}

  const Regex::Subject& line(std::size_t index) { return *slotFor(index).whole; }

  // The trimmed form of line `index`, given as a view into that line.
  const Regex::Subject& trimmedLine(std::size_t index, std::string_view trimmedText) {
    Slot& slot = slotFor(index);
    if (!slot.trimmed) {
      const std::string_view source = lines_[index];
      const auto lead = static_cast<std::size_t>(trimmedText.data() - source.data());
      const auto from = static_cast<std::int32_t>(Text::utf16Length(source.substr(0, lead)));
      const auto length = static_cast<std::int32_t>(Text::utf16Length(trimmedText));
      slot.trimmed.emplace(slot.whole->utf16().tempSubString(from, length));
    }
    return *slot.trimmed;
  }

 private:
  struct Slot {
    std::size_t index = 0;
    std::optional<Regex::Subject> whole;
    std::optional<Regex::Subject> trimmed;
  };

  Slot& slotFor(std::size_t index) {
    for (Slot& slot : slots_)
      if (slot.whole && slot.index == index) return slot;
    // An empty slot, else the one of the earlier line: lines are visited in order.
    const bool second = !slots_[1].whole || (slots_[0].whole && slots_[1].index < slots_[0].index);
    Slot& slot = second ? slots_[1] : slots_[0];
    slot.index = index;
    slot.whole.emplace(lines_[index]);
    slot.trimmed.reset();
    return slot;
  }

  const std::vector<std::string_view>& lines_;
  std::array<Slot, 2> slots_{};
};

// The cells of one table line: the outer pipes go, every piece is trimmed; there is no escape for "|".
std::vector<std::string> cells(std::string_view line) {
  std::string_view text = trimmed(line);
  if (startsWithCharacter(text, '|')) text.remove_prefix(1);
  if (!text.empty() && text.back() == '|') text.remove_suffix(1);
  std::vector<std::string> out;
  for (;;) {
    const std::size_t bar = text.find('|');
    out.emplace_back(trimmed(text.substr(0, bar)));
    if (bar == std::string_view::npos) return out;
    text.remove_prefix(bar + 1);
  }
}

// The alignment each cell of a table's separator line names by its colons.
std::vector<Block::Alignment> alignments(std::string_view separator) {
  std::vector<Block::Alignment> out;
  for (const std::string& cell : cells(separator)) {
    const bool left = cell.starts_with(':');
    const bool right = cell.size() > 1 && cell.ends_with(':');
    out.push_back(left && right ? Block::Alignment::centre
                  : left        ? Block::Alignment::left
                  : right       ? Block::Alignment::right
                                : Block::Alignment::none);
  }
  return out;
}

std::optional<int> itemNumber(std::string_view digits) noexcept {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;  // a bullet, or digits of another script
  int number = 0;
  for (char c : digits) number = number * 10 + (c - '0');
  return number;
}

// The three open buffers; at most one holds anything at a time, so flushing never reorders text.
class Builder {
 public:
  std::vector<Block> blocks;

  template <class Kind>
  void add(Kind block) {
    blocks.emplace_back().value.emplace<Kind>(std::move(block));
  }

  void flushParagraph() {
    if (paragraph_.empty()) return;
    add(Block::Paragraph{LineDiff::joinLines(paragraph_)});
    paragraph_.clear();
  }
  void flushList() {
    if (list_.empty()) return;
    add(Block::List{std::move(list_)});
    list_.clear();
  }
  void flushQuote() {
    if (quote_.empty()) return;
    add(Block::Quote{LineDiff::joinLines(quote_)});
    quote_.clear();
  }
  void flushAll() {
    flushParagraph();
    flushList();
    flushQuote();
  }

  void addParagraphLine(std::string_view line) { paragraph_.push_back(line); }
  void addQuoteLine(std::string_view line) { quote_.push_back(line); }
  void addItem(Block::ListItem item) { list_.push_back(std::move(item)); }
  Block::ListItem* lastItem() { return list_.empty() ? nullptr : &list_.back(); }

 private:
  std::vector<std::string_view> paragraph_;
  std::vector<Block::ListItem> list_;
  std::vector<std::string_view> quote_;
};

}  // namespace

std::vector<MarkdownBlock> parse(std::string_view markdown) { return std::move(parseGrowing(markdown).blocks); }

Growing parseGrowing(std::string_view markdown) {
  Growing growing;
  // "\r\n" reads as "\n"; a lone "\r" stays.
  std::string normalized;
  if (markdown.find("\r\n") != std::string_view::npos) {
    normalized.reserve(markdown.size());
    for (std::size_t i = 0; i < markdown.size(); ++i) {
      if (markdown[i] == '\r' && i + 1 < markdown.size() && markdown[i + 1] == '\n') continue;
      normalized += markdown[i];
    }
    markdown = normalized;
  }
  const std::vector<std::string_view> lines = LineDiff::splitLines(markdown);
  Subjects subjects(lines);
  Builder out;
  // Called when line `next` starts with nothing open: settles what came before when the line before it is
  // whole. Offsets into normalised text would not be offsets into `markdown`, so such text settles nothing.
  const bool offsetsHold = normalized.empty();
  const auto settleBefore = [&](std::size_t next) {
    if (!offsetsHold || next >= lines.size()) return;
    growing.settledBlocks = out.blocks.size();
    growing.settledBytes = static_cast<std::size_t>(lines[next].data() - markdown.data());
  };

  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = lines[i];
    const std::string_view trim = trimmed(line);

    if (startsWithFence(trim)) {
      out.flushAll();
      const std::string_view language = trimmed(trim.substr(3));
      std::vector<std::string_view> code;
      std::size_t j = i + 1;
      while (j < lines.size() && !startsWithFence(trimmed(lines[j]))) code.push_back(lines[j++]);
      out.add(Block::Code{
          language.empty() ? std::nullopt : std::optional<std::string>(language), LineDiff::joinLines(code)});
      i = j + 1;  // past the closing fence, or past the end when there is none
      if (j < lines.size()) settleBefore(i);
      continue;
    }

    if (trim.empty()) {
      out.flushAll();
      ++i;
      settleBefore(i);
      continue;
    }

    if (trim.front() == '#') {
      if (const auto heading = matchHeading(trim)) {
        out.flushAll();
        out.add(Block::Heading{heading->level, std::string(heading->text)});
        ++i;
        settleBefore(i);
        continue;
      }
    }

    if (trim.front() == '-' || trim.front() == '*' || trim.front() == '_') {
      if (firstMatch(rulePattern(), subjects.trimmedLine(i, trim))) {
        out.flushAll();
        out.add(Block::Rule{});
        ++i;
        settleBefore(i);
        continue;
      }
    }

    if (trim.find('|') != std::string_view::npos && i + 1 < lines.size() &&
        lines[i + 1].find('-') != std::string_view::npos &&
        firstMatch(tableSeparatorPattern(), subjects.line(i + 1))) {
      out.flushAll();
      Block::Table table{cells(trim), {}, alignments(lines[i + 1])};
      std::size_t j = i + 2;
      for (; j < lines.size() && lines[j].find('|') != std::string_view::npos; ++j)
        table.rows.push_back(cells(lines[j]));
      out.add(std::move(table));
      i = j;
      continue;
    }

    if (couldBeListItem(line)) {
      if (const auto item = firstMatch(listItemPattern(), subjects.line(i))) {
        out.flushParagraph();
        out.flushQuote();
        // Indentation is white space only, all of it in the Basic Multilingual Plane and one character per
        // scalar, so its UTF-16 length is its character count.
        const auto indent = static_cast<int>(item->range(1).length);
        out.addItem({std::min(indent / 2, 4), itemNumber(item->text(3)), item->text(4)});
        ++i;
        continue;
      }
    }

    if (startsWithCharacter(trim, '>')) {
      out.flushParagraph();
      out.flushList();
      out.addQuoteLine(trimmed(trim.substr(1)));
      ++i;
      continue;
    }

    if (Block::ListItem* last = out.lastItem(); last != nullptr && startsWithCharacter(line, ' ')) {
      last->text += ' ';
      last->text += trim;
    } else {
      out.flushList();
      out.flushQuote();
      out.addParagraphLine(trim);
    }
    ++i;
  }
  out.flushAll();
  growing.blocks = std::move(out.blocks);
  return growing;
}

}  // namespace sundrelane::MarkdownBlocks
