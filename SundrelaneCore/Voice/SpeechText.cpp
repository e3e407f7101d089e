#include "Voice/SpeechText.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

#include "Library/MarkdownBlocks.hpp"
#include "Platform/Text.hpp"
#include "Records/SafeMarkdown.hpp"

namespace sundrelane::SpeechText {

namespace {

// The marks after which a spoken part counts as finished.
bool endsFinished(std::string_view text) {
  return !text.empty() && std::string_view(".!?:;").find(text.back()) != std::string_view::npos;
}

// An address's length from `at`, where "http://" or "https://" starts, to the next white space; 0 when no
// such scheme starts there.
std::size_t schemeLength(std::string_view text, std::size_t at) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (text.substr(at, scheme.size()) == scheme) return scheme.size();
  return 0;
}

// `text` with every web address read as linkWords. An address runs from its scheme to the next white space,
// less the marks ". , ; : ! ?" that end it; when it then ends in ")", the "(" right before it goes with it.
// Capitalised schemes are not addresses.
std::string readAddressesAsLinks(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  std::size_t at = 0;
  while ((at = text.find("http", at)) != std::string_view::npos) {
    const std::size_t scheme = schemeLength(text, at);
    if (scheme == 0) {
      at += 4;
      continue;
    }
    std::size_t end = at + scheme;
    for (std::size_t next = end; next < text.size(); end = next)
      if (Text::hasWhiteSpaceProperty(Text::nextScalar(text, next))) break;
    while (end > at + scheme && std::string_view(".,;:!?").find(text[end - 1]) != std::string_view::npos) --end;
    if (end == at + scheme) {
      at = end;
      continue;
    }
    std::size_t start = at;
    if (text[end - 1] == ')' && start > copied && text[start - 1] == '(') --start;
    out.append(text.substr(copied, start - copied)).append(linkWords);
    copied = at = end;
  }
  out.append(text.substr(copied));
  return out;
}

// The inline Markdown `text` as words: rendered, addresses read as links, trimmed.
std::string clean(std::string_view text) {
  return Text::trimWhitespaceAndNewlines(readAddressesAsLinks(SafeMarkdown::renderWithPageLinks(text).text));
}

// `text` cleaned and ended with a full stop unless it is empty or already ends in a closing mark.
std::string finished(std::string_view text) {
  std::string part = clean(text);
  if (!part.empty() && !endsFinished(part)) part += '.';
  return part;
}

// A table row as "header: cell" pairs, as far as both the header and the row reach.
std::string tableRow(const std::vector<std::string>& header, const std::vector<std::string>& row) {
  std::string line;
  for (std::size_t i = 0; i < std::min(header.size(), row.size()); ++i) {
    if (i > 0) line += ", ";
    line.append(header[i]).append(": ").append(row[i]);
  }
  return finished(line);
}

std::vector<std::string> partsOf(const MarkdownBlock& block) {
  return std::visit(
      [](const auto& value) -> std::vector<std::string> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, MarkdownBlock::Heading>) {
          return {finished(value.text)};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::List>) {
          std::vector<std::string> parts;
          for (const auto& item : value.items) parts.push_back(finished(item.text));
          return parts;
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Code>) {
          return {std::string(codeBlockSentence)};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Table>) {
          std::vector<std::string> parts;
          for (const auto& row : value.rows) parts.push_back(tableRow(value.header, row));
          return parts;
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Rule>) {
          return {};
        } else {
          return {clean(value.text)};  // paragraphs and quotes keep their own ending
        }
      },
      block.value);
}

bool isWordCharacter(std::string_view character) {
  return character == "." || Text::isLetter(Text::firstScalar(character));
}

// Whether the full stop at `stop` belongs to an abbreviation: the last run of letters and full stops of the
// sentence before it, in lower case, is one of them.
bool endsInAbbreviation(const std::vector<std::string_view>& characters, std::size_t sentenceStart, std::size_t stop) {
  static constexpr std::array<std::string_view, 11> abbreviations = {"e.g", "i.e", "dr",  "mr", "mrs", "ms",
                                                                     "vs",  "etc", "no", "st", "prof"};
  std::size_t end = stop;
  while (end > sentenceStart && !isWordCharacter(characters[end - 1])) --end;
  std::size_t start = end;
  while (start > sentenceStart && isWordCharacter(characters[start - 1])) --start;
  if (start == end) return false;
  const char* first = characters[start].data();
  const std::string word =
      Text::lowercased(std::string_view(first, characters[end - 1].data() + characters[end - 1].size() - first));
  return std::find(abbreviations.begin(), abbreviations.end(), word) != abbreviations.end();
}

}  // namespace

std::string plain(std::string_view markdown) {
  std::string out;
  for (const MarkdownBlock& block : MarkdownBlocks::parse(markdown)) {
    for (const std::string& part : partsOf(block)) {
      // Cleaned once more, as a part is spoken as rendered text in its own right.
      const std::string words = clean(part);
      if (words.empty()) continue;
      if (!out.empty()) out += '\n';
      out += words;
    }
  }
  return out;
}

std::vector<std::string> sentences(std::string_view text) {
  const std::vector<std::string_view> characters = Text::characters(text);
  std::vector<std::string> result;
  std::size_t start = 0;
  const auto add = [&](std::size_t end) {
    if (start >= end) return;
    const char* first = characters[start].data();
    std::string sentence = Text::trimWhitespaceAndNewlines(
        std::string_view(first, characters[end - 1].data() + characters[end - 1].size() - first));
    if (!sentence.empty()) result.push_back(std::move(sentence));
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::string_view c = characters[i];
    const bool stop = c == ".";
    if (!stop && c != "!" && c != "?" && !Text::isNewline(Text::firstScalar(c))) continue;
    const std::string_view next = i + 1 < characters.size() ? characters[i + 1] : std::string_view(" ");
    const bool mayEnd = Text::hasWhiteSpaceProperty(Text::firstScalar(next)) || next == "\"" || next == "\u201D";
    if (!mayEnd || (stop && endsInAbbreviation(characters, start, i))) continue;
    add(i + 1);
    start = i + 1;
  }
  add(characters.size());
  return result;
}

NewSentences newCompleteSentences(std::string_view text, std::size_t readCount) {
  const std::vector<std::string_view> characters = Text::characters(text);
  if (readCount >= characters.size()) return {{}, readCount};
  const std::string_view rest = text.substr(static_cast<std::size_t>(characters[readCount].data() - text.data()));
  const std::vector<std::string> found = sentences(rest);
  if (found.size() < 2) return {{}, readCount};

  NewSentences result{{}, readCount};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < found.size(); ++i) {
    if (i > 0) result.sentences += ' ';
    result.sentences += found[i];
    const std::size_t match = Text::findCharacters(rest, found[i], at);
    if (match == std::string_view::npos) continue;
    const std::size_t end = match + found[i].size();
    result.newReadCount += Text::characterCount(rest.substr(at, end - at));
    at = end;
  }
  return result;
}

}  // namespace sundrelane::SpeechText
