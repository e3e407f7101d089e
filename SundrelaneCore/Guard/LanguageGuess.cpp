#include "Guard/LanguageGuess.hpp"

#include <array>
#include <unordered_set>

#include "Guard/WordList.hpp"
#include "Guard/WordTokens.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::LanguageGuess {

namespace {

constexpr std::array<std::string_view, 7> languages{"en", "de", "fr", "es", "it", "nl", "pt"};
constexpr std::size_t wordsRead = 5000;

const std::array<std::unordered_set<std::string>, languages.size()>& functionWords() {
  static const auto sets = [] {
    std::array<std::unordered_set<std::string>, languages.size()> out;
    for (std::size_t i = 0; i < languages.size(); ++i)
      out[i] = WordList::foldedSet("stopwords-" + std::string(languages[i]) + ".txt");
    return out;
  }();
  return sets;
}

}  // namespace

std::optional<std::string> dominantLanguage(std::string_view text) {
  const auto& sets = functionWords();
  const icu::UnicodeString utf16 = Text::toUnicodeString(text.substr(0, wordsRead * 12));
  std::array<std::size_t, languages.size()> counts{};
  std::size_t read = 0;
  for (const WordTokens::Token& token : WordTokens::words(utf16)) {
    if (++read > wordsRead) break;
    const std::string word = WordTokens::folded(utf16, token);
    for (std::size_t i = 0; i < languages.size(); ++i)
      if (sets[i].contains(word)) ++counts[i];
  }
  std::size_t best = 0;
  bool tie = false;
  for (std::size_t i = 1; i < languages.size(); ++i) {
    if (counts[i] > counts[best]) {
      best = i;
      tie = false;
    } else if (counts[i] == counts[best]) {
      tie = true;
    }
  }
  if (counts[best] < 2 || tie) return std::nullopt;
  return std::string(languages[best]);
}

}  // namespace sundrelane::LanguageGuess
