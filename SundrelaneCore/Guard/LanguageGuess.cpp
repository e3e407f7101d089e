/*
 * Scores a text against the function-word lists of seven languages and names the clear winner. The
 * lists are merged once into a map from word to language bits, which later calls share. Each
 * sampled word then adds one to every language whose bit it carries.
 */
#include "Guard/LanguageGuess.hpp"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "Guard/WordList.hpp"
#include "Guard/WordTokens.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::LanguageGuess {

namespace {

constexpr std::array<std::string_view, 7> languages{"en", "de", "fr", "es", "it", "nl", "pt"};
constexpr std::size_t wordsRead = 5000;

// Each folded function word with the languages whose lists hold it, as bits by index: one look-up per word.
const std::unordered_map<std::string, uint8_t>& functionWords() {
  // Bit i stands for `languages[i]`, so a word in the first two lists holds 1 | 2 = 3. Eight bits
  // suffice for seven languages; a ninth would need a wider type.
  static const auto words = [] {
    std::unordered_map<std::string, uint8_t> out;
    for (std::size_t i = 0; i < languages.size(); ++i)
      for (const std::string& word : WordList::foldedSet("stopwords-" + std::string(languages[i]) + ".txt"))
        out[word] |= static_cast<uint8_t>(1u << i);
    return out;
  }();
  return words;
}

}  // namespace

std::optional<std::string> dominantLanguage(std::string_view text) {
  const auto& words = functionWords();
  // Cutting at 5000 * 12 = 60,000 bytes bounds the conversion of a huge text.
  const icu::UnicodeString utf16 = Text::toUnicodeString(text.substr(0, wordsRead * 12));
  std::array<std::size_t, languages.size()> counts{};
  for (const WordTokens::Token& token : WordTokens::words(utf16, wordsRead)) {
    const auto found = words.find(WordTokens::folded(utf16, token));
    if (found == words.end()) continue;
    for (std::size_t i = 0; i < languages.size(); ++i)
      if (found->second & (1u << i)) ++counts[i];
  }
  std::size_t best = 0;
  bool tie = false;
  for (std::size_t i = 1; i < languages.size(); ++i) {
    if (counts[i] > counts[best]) {
      best = i;
      // A new leader clears a tie among lower counts: 3, 3, 5 ends without one, while 3, 5, 5
      // keeps it.
      tie = false;
    } else if (counts[i] == counts[best]) {
      tie = true;
    }
  }
  if (counts[best] < 2 || tie) return std::nullopt;
  return std::string(languages[best]);
}

}  // namespace sundrelane::LanguageGuess
