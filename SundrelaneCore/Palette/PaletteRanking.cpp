#include "Palette/PaletteRanking.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// Full-width and half-width forms replaced by their ordinary characters; nothing else of compatibility
// decomposition (ligatures, superscripts, circled digits) is applied.
std::string widthFolded(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  std::string out;
  out.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t begin = offset;
    const char32_t scalar = Text::nextScalar(text, offset);
    const auto type = u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_DECOMPOSITION_TYPE);
    icu::UnicodeString mapped;
    if (U_SUCCESS(status) && (type == U_DT_WIDE || type == U_DT_NARROW) &&
        nfkc->getRawDecomposition(static_cast<UChar32>(scalar), mapped)) {
      out += Text::fromUnicodeString(mapped);
    } else {
      out.append(text.substr(begin, offset - begin));
    }
  }
  return out;
}

}  // namespace

std::string PaletteRanking::fold(std::string_view text) {
  const std::string folded = Text::fold(widthFolded(text));
  std::string out;
  out.reserve(folded.size());
  for (std::string_view character : Text::characters(folded)) {
    const char32_t first = Text::firstScalar(character);
    if (first == U'\'' || first == U'\u2018' || first == U'\u2019') continue;
    if (Text::isLetter(first) || Text::isNumber(first))
      out.append(character);
    else
      out += ' ';
  }
  return out;
}

std::string PaletteRanking::stem(std::string_view text) {
  static constexpr std::array<std::string_view, 9> kSuffixes{"ations", "ation", "ings", "ing", "ies",
                                                             "es",     "ed",    "s",    "e"};
  for (std::string_view suffix : kSuffixes) {
    if (!text.ends_with(suffix)) continue;
    const std::string_view rest = text.substr(0, text.size() - suffix.size());
    if (Text::characterCount(rest) <= 3) continue;
    return std::string(rest) + (suffix == "ies" ? "y" : "");
  }
  return std::string(text);
}

std::optional<std::string> PaletteRanking::usefulStem(std::string_view word) {
  std::string stemmed = stem(word);
  if (stemmed == word || Text::characterCount(stemmed) < 4) return std::nullopt;
  return stemmed;
}

std::vector<std::string> PaletteRanking::words(std::string_view text) {
  const std::string folded = fold(text);
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < folded.size()) {
    std::size_t end = folded.find(' ', start);
    if (end == std::string::npos) end = folded.size();
    if (end > start) out.emplace_back(folded, start, end - start);
    start = end + 1;
  }
  return out;
}

PaletteRanking::Query::Query(std::vector<std::string> queryWords) : words(std::move(queryWords)) {
  stems.reserve(words.size());
  for (const std::string& word : words) {
    stems.push_back(usefulStem(word));
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
}

namespace {

bool startsWithWordOrStem(std::string_view token, const std::string& word, const std::optional<std::string>& stem) {
  return token.starts_with(word) || (stem && token.starts_with(*stem));
}

// Whether `word` occurs in `text`. glibc's memmem takes time in proportion to the text's length whatever the
// word (two-way matching for long words), where std::string::find compares the word again at every place its
// first character occurs: a long title of one repeated letter against a long query word would take the
// product of their lengths.
bool contains(std::string_view text, std::string_view word) noexcept {
  return word.empty() || ::memmem(text.data(), text.size(), word.data(), word.size()) != nullptr;
}

bool hasWordOrStem(const SearchText& text, const std::string& word, const std::optional<std::string>& stem) {
  return text.hasTokenWithPrefix(word) || (stem && text.hasTokenWithPrefix(*stem));
}

}  // namespace

std::optional<int> PaletteRanking::rank(const Query& query, const SearchText& title, const SearchText& details,
                                        const SearchText* text) {
  int worst = 0;
  for (std::size_t i = 0; i < query.words.size(); ++i) {
    const std::string& word = query.words[i];
    const std::optional<std::string>& stem = query.stems[i];
    int tier = 0;
    if (hasWordOrStem(title, word, stem))
      tier = 1;
    else if (contains(title.folded(), word))
      tier = 2;
    else if (contains(details.folded(), word) || (stem && details.hasTokenWithPrefix(*stem)))
      tier = 3;
    else if (text != nullptr && hasWordOrStem(*text, word, stem))
      tier = 4;
    else
      return std::nullopt;
    worst = std::max(worst, tier);
  }
  if (worst != 1) return worst;
  if (title.folded().starts_with(query.joined)) return 0;
  if (query.words.size() == 1) {
    const std::string_view first = title.firstShortWord();
    if (!first.empty() && startsWithWordOrStem(first, query.words.front(), query.stems.front())) return 0;
  }
  return 1;
}

std::optional<int> PaletteRanking::rank(const std::vector<std::string>& words, const SearchText& title,
                                        const SearchText& details, const SearchText* text) {
  return rank(Query(words), title, details, text);
}

std::optional<int> PaletteRanking::rank(const std::vector<std::string>& words, std::string_view title,
                                        std::optional<std::string_view> subtitle) {
  return rank(Query(words), SearchText(title), SearchText(subtitle.value_or(std::string_view{})));
}

int PaletteRanking::sectionOrder(std::string_view section) {
  // The three names are ASCII, and no other character lower-cases to one of their letters, so an ASCII
  // case-insensitive comparison is the comparison in lower case.
  const auto is = [section](std::string_view name) {
    return std::equal(section.begin(), section.end(), name.begin(), name.end(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  };
  if (is("library") || is("notes")) return 0;
  if (is("conversations")) return 1;
  return 2;
}

namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// fold() of each character from U+0080 to U+00FF alone, by its scalar less 0x80: Latin-1's letters come out
// lower-cased without accents ("é" gives "e", "ß" gives "ss"), its signs and spaces as a space. None of
// them joins a neighbour into one character, composes with it or folds differently beside it, so a text
// made of these and ASCII folds character by character.
const std::array<std::string, 0x80>& latin1Folds() {
  static const std::array<std::string, 0x80> folds = [] {
    std::array<std::string, 0x80> made;
    for (char32_t scalar = 0x80; scalar <= 0xFF; ++scalar) {
      const char bytes[] = {static_cast<char>(0xC0 | (scalar >> 6)), static_cast<char>(0x80 | (scalar & 0x3F))};
      made[scalar - 0x80] = PaletteRanking::fold(std::string_view(bytes, 2));
    }
    return made;
  }();
  return folds;
}

// Calls add(word) for every word of fold(text) in order. Long texts are mostly ASCII, now and then with a
// letter of Latin-1: pieces of those alone are folded byte by byte (the Latin-1 letters by latin1Folds),
// the others by fold itself. Pieces end at ASCII white space between two ASCII bytes, where no character
// can straddle the cut, so the words are those of folding the whole text.
template <typename Add>
void forEachFoldedWord(std::string_view text, Add&& add) {
  const std::array<std::string, 0x80>& latin1 = latin1Folds();
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) add(std::string_view(word));
    word.clear();
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    bool simple = true;  // ASCII and whole two-byte sequences of U+0080 to U+00FF only
    for (; end < text.size(); ++end) {
      const auto byte = static_cast<unsigned char>(text[end]);
      if (byte >= 0x80) {
        const bool lead = (byte == 0xC2 || byte == 0xC3) && end + 1 < text.size() &&
                          (static_cast<unsigned char>(text[end + 1]) & 0xC0) == 0x80;
        if (!lead) {
          simple = false;
        } else if (simple) {
          ++end;  // the sequence's second byte
          continue;
        }
      }
      if (isAsciiSpace(text[end]) && end > start && static_cast<unsigned char>(text[end - 1]) < 0x80 &&
          (end + 1 == text.size() || static_cast<unsigned char>(text[end + 1]) < 0x80))
        break;
    }
    const std::string_view piece = text.substr(start, end - start);
    if (simple) {
      for (std::size_t at = 0; at < piece.size(); ++at) {
        const char c = piece[at];
        if (c >= 'A' && c <= 'Z') {
          word += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
          word += c;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
          const unsigned scalar =
              (static_cast<unsigned char>(c) & 0x1F) << 6 | (static_cast<unsigned char>(piece[at + 1]) & 0x3F);
          ++at;
          for (const char folded : latin1[scalar - 0x80]) {
            if (folded == ' ')
              flush();
            else
              word += folded;
          }
        } else if (c != '\'') {
          flush();
        }
      }
    } else {
      for (const char c : PaletteRanking::fold(piece)) {
        if (c == ' ')
          flush();
        else
          word += c;
      }
    }
    flush();
    start = end + 1;
  }
}

}  // namespace

SearchText::SearchText(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("text too long to search");
  folded_.reserve(text.size());
  std::vector<Token> tokens;
  forEachFoldedWord(text, [&](std::string_view word) {
    if (!folded_.empty()) folded_ += ' ';
    tokens.push_back({static_cast<std::uint32_t>(folded_.size()), static_cast<std::uint32_t>(word.size())});
    folded_.append(word);
  });
  if (folded_.size() > UINT32_MAX) throw std::length_error("text too long to search");
  folded_.shrink_to_fit();
  short_ = tokens.size() <= 40;
  // Texts repeat their words: each word's first place is kept, and only those are sorted.
  std::unordered_set<std::string_view> seen;
  seen.reserve(tokens.size());
  std::vector<Token> distinct;
  for (const Token token : tokens)
    if (seen.insert(view(token)).second) distinct.push_back(token);
  std::sort(distinct.begin(), distinct.end(), [this](Token a, Token b) { return view(a) < view(b); });
  sorted_ = std::move(distinct);
}

void SearchText::keepDistinctWords() {
  std::size_t size = 0;
  for (const Token token : sorted_) size += token.length + 1;
  std::string words;
  words.reserve(size == 0 ? 0 : size - 1);
  std::vector<Token> tokens;
  tokens.reserve(sorted_.size());
  for (const Token token : sorted_) {
    if (!words.empty()) words += ' ';
    tokens.push_back({static_cast<std::uint32_t>(words.size()), token.length});
    words.append(view(token));
  }
  folded_ = std::move(words);
  sorted_ = std::move(tokens);
  short_ = false;
}

std::string SearchText::distinctWordsOf(std::string_view text) {
  SearchText prepared(text);
  prepared.keepDistinctWords();
  return std::move(prepared.folded_);
}

SearchText SearchText::ofDistinctWords(std::string_view words) {
  SearchText prepared;
  prepared.folded_ = words;
  for (std::size_t start = 0; start < words.size();) {
    const std::size_t end = std::min(words.find(' ', start), words.size());
    prepared.sorted_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)});
    start = end + 1;
  }
  prepared.short_ = false;
  return prepared;
}

const SearchText& SearchText::empty() noexcept {
  static const SearchText shared;
  return shared;
}

std::vector<std::string_view> SearchText::sortedTokens() const {
  std::vector<std::string_view> out;
  out.reserve(sorted_.size());
  for (Token token : sorted_) out.push_back(view(token));
  return out;
}

std::vector<std::string_view> SearchText::tokensInOrder() const {
  std::vector<std::string_view> out;
  if (!short_) return out;
  std::size_t start = 0;
  while (start < folded_.size()) {
    std::size_t end = folded_.find(' ', start);
    if (end == std::string::npos) end = folded_.size();
    out.emplace_back(folded_.data() + start, end - start);
    start = end + 1;
  }
  return out;
}

std::string_view SearchText::firstShortWord() const noexcept {
  if (!short_) return {};
  const std::string_view all(folded_);
  return all.substr(0, all.find(' '));
}

bool SearchText::hasTokenWithPrefix(std::string_view prefix) const noexcept {
  // Every word that begins with `prefix` follows it directly in ascending order, so the first word not
  // less than the prefix is the only one to look at.
  const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), prefix,
                                      [this](Token token, std::string_view value) { return view(token) < value; });
  return found != sorted_.end() && view(*found).starts_with(prefix);
}

bool SearchText::hasWordStarting(std::string_view word) const {
  if (hasTokenWithPrefix(word)) return true;
  const std::optional<std::string> stem = PaletteRanking::usefulStem(word);
  return stem && hasTokenWithPrefix(*stem);
}

}  // namespace sundrelane
