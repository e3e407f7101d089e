/*
 * Turns plain punctuation into typographic marks while copying backtick spans and web addresses
 * unchanged. refine cuts the text into stretches and hands the prose between those spans to
 * refinePlain, which makes its replacements in a fixed order and ends with curlyQuotes. Quotes,
 * backticks and addresses are matched as whole grapheme clusters, held as views into the input, so
 * that input must stay alive and unchanged while they are used. Whether a quote is open is known
 * only within one curlyQuotes call.
 */
#include "Library/Typographer.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::Typographer {

namespace {

using Character = std::string_view;  // one grapheme cluster
using MaybeCharacter = std::optional<Character>;

// Character classes are those of the character's first scalar, in any script.
bool isWhiteSpace(Character c) { return Text::hasWhiteSpaceProperty(Text::firstScalar(c)); }
bool isLetter(Character c) { return Text::isLetter(Text::firstScalar(c)); }
bool isNumber(Character c) { return Text::isNumber(Text::firstScalar(c)); }

template <std::size_t N>
bool isOneOf(Character c, const std::array<std::string_view, N>& set) {
  // Compares the whole cluster, so a listed mark with a combining accent joined to it is not
  // found.
  return std::find(set.begin(), set.end(), c) != set.end();
}

// A quote after one of these starts something.
bool opensAfter(const MaybeCharacter& before) {
  // A missing neighbour means the start of the text, where a quote can only open something.
  static constexpr std::array<std::string_view, 9> openers = {"(", "[", "{", "—", "–", "“", "‘", "\u00A0", "/"};
  return !before || isWhiteSpace(*before) || isOneOf(*before, openers);
}

// A quote before one of these ends something.
bool closesBefore(const MaybeCharacter& after) {
  static constexpr std::array<std::string_view, 14> closers = {")", ".", ",", ";", ":", "!", "?",
                                                              "]", "}", "—", "–", "”", "’", "…"};
  return !after || isWhiteSpace(*after) || isOneOf(*after, closers);
}

bool isLetterOrNumber(const MaybeCharacter& c) { return c && (isLetter(*c) || isNumber(*c)); }

// `text` with every run of whole characters equal to `from` replaced: a mark joined to the run's last
// character makes it another character, so "...\u0301" keeps its dots.
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t found = Text::findCharacters(text, from); found != std::string_view::npos;
       found = Text::findCharacters(text, from, start)) {
    out.append(text, start, found - start);
    out += to;
    // Continues behind the match, so matches never overlap: "wait...." becomes "wait….". `from`
    // must not be empty, because the scan advances by its length.
    start = found + from.size();
  }
  out.append(text, start);
  return out;
}

// `text` with `pattern` replaced, or unchanged when ICU gives up on it.
std::string replacingMatches(const std::string& text, const Regex& pattern, std::string_view replacement) {
  try {
    return pattern.replacingMatches(text, replacement);
  } catch (const RegexError&) {
    return text;
  }
}

bool startsAddress(const std::vector<Character>& characters, std::size_t at) {
  const auto startsWith = [&](std::string_view word) {
    // Requires `at` to be within the list, or the unsigned subtraction would wrap. The words are
    // ASCII, so their byte length is also their number of characters.
    if (characters.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (characters[at + k] != word.substr(k, 1)) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

std::string refine(std::string_view text) {
  if (text.empty()) return {};
  const std::vector<Character> characters = Text::characters(text);
  const auto offsetOf = [&](std::size_t index) {
    // Each character is a view into `text`, so its pointer gives the byte offset; an index past
    // the last one stands for the end.
    return index < characters.size() ? static_cast<std::size_t>(characters[index].data() - text.data())
                                     : text.size();
  };

  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t proseStart = 0;
  const auto copyVerbatim = [&](std::size_t from, std::size_t to) {  // character indexes
    // The prose waiting since the last span must go out before the span itself. In "a `b` c", "a "
    // is refined, "`b`" is copied, and proseStart moves to the space before "c".
    out += refinePlain(text.substr(proseStart, offsetOf(from) - proseStart));
    out += text.substr(offsetOf(from), offsetOf(to) - offsetOf(from));
    proseStart = offsetOf(to);
  };

  std::size_t i = 0;
  while (i < characters.size()) {
    if (characters[i] == "`") {
      std::size_t end = i + 1;
      while (end < characters.size() && characters[end] != "`") ++end;
      // Without a closing backtick the search stops at the end, and the min keeps the index from
      // running past it.
      end = std::min(end + 1, characters.size());  // the closing backtick belongs to the span
      copyVerbatim(i, end);
      i = end;
    } else if (characters[i] == "h" && startsAddress(characters, i)) {
      // Stops before ")" so that the bracket around an address returns to the prose. The first
      // character is "h", so the span is never empty and the loop advances.
      std::size_t end = i;
      while (end < characters.size() && !isWhiteSpace(characters[end]) && characters[end] != ")") ++end;
      copyVerbatim(i, end);
      i = end;
    } else {
      ++i;
    }
  }
  out += refinePlain(text.substr(proseStart));
  return out;
}

std::string refinePlain(std::string_view prose) {
  std::string text = replacingAll(prose, "...", "…");
  // The spaced form must go first, or "a -- b" would keep its spaces around the dash instead of
  // becoming "a—b".
  text = replacingAll(text, " -- ", "—");
  text = replacingAll(text, "--", "—");
  if (text.find("  ") != std::string::npos) {
    // The look-ahead leaves spaces before a line break alone, so Markdown's two-space hard break
    // survives. The plain search above spares most text without double spaces the regex.
    static const Regex sentenceSpaces(R"(([.!?…])  +(?=\S))");
    text = replacingMatches(text, sentenceSpaces, "$1 ");
  }
  if (text.find("§ ") != std::string::npos || text.find("¶ ") != std::string::npos) {
    static const Regex signBeforeNumber(R"(([§¶]) (?=\d))");
    text = replacingMatches(text, signBeforeNumber, "$1\u00A0");
  }
  // Runs last because it judges quotes by the dashes, ellipses and no-break spaces made above: "a
  // -- 'b'" becomes "a—‘b’" since the dash lets the quote open.
  return curlyQuotes(text);
}

std::string curlyQuotes(std::string_view prose) {
  // A byte search is enough here, as an ASCII byte never occurs inside a longer UTF-8 sequence.
  if (prose.find_first_of("\"'") == std::string_view::npos) return std::string(prose);
  const std::vector<Character> characters = Text::characters(prose);
  std::string out;
  out.reserve(prose.size() + prose.size() / 4);
  bool doubleOpen = false;
  bool singleOpen = false;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Character c = characters[i];
    if (c != "\"" && c != "'") {
      out += c;
      continue;
    }
    const MaybeCharacter before = i > 0 ? MaybeCharacter(characters[i - 1]) : std::nullopt;
    const MaybeCharacter after = i + 1 < characters.size() ? MaybeCharacter(characters[i + 1]) : std::nullopt;
    const bool afterNumber = before && isNumber(*before);

    if (c == "\"") {
      // An open quote decides between a measurement and a closing mark: 6" alone stays straight,
      // while the last mark of "Route 66" closes.
      if (afterNumber && !doubleOpen) {
        out += '"';  // inches
      } else if (afterNumber) {
        out += "”";
        doubleOpen = false;
      } else if (opensAfter(before) ? doubleOpen && closesBefore(after) : doubleOpen || closesBefore(after)) {
        out += "”";
        doubleOpen = false;
      } else {
        out += "“";
        doubleOpen = true;
      }
      continue;
    }

    // In 5'9" the mark stands between digits and stays straight, but in 1990's the letter behind
    // it makes it an apostrophe.
    if (afterNumber && after && !isLetter(*after) && !singleOpen) {
      out += '\'';  // feet, minutes
      singleOpen = false;
    } else if (before && (isLetter(*before) || isNumber(*before))) {
      out += "’";  // an apostrophe, or a closing quote
      // An apostrophe inside a quoted word ("'rock'n'roll'") leaves the quote open.
      if (isLetter(*before)) singleOpen = singleOpen && after && isLetter(*after);
    } else if (opensAfter(before) && isLetterOrNumber(after)) {
      out += "‘";
      singleOpen = true;
    } else {
      // Catches marks after other punctuation, such as the last one in 'Stop!', which closes the
      // quote.
      out += "’";
      singleOpen = false;
    }
  }
  return out;
}

}  // namespace sundrelane::Typographer
