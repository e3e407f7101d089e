/*
 * Decides whether a transcript contains the wake phrase. The text is cut into lower-case words,
 * each greeting is looked up in a fixed set, and the word after it is tested against known
 * spellings and then by edit distance. Both word sets are built on first use and never change
 * afterwards.
 */
#include "Voice/WakePhrase.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "Platform/Text.hpp"

namespace sundrelane::WakePhrase {

namespace {

constexpr std::string_view name = "orvik";

const std::set<std::string, std::less<>>& greetings() {
  static const std::set<std::string, std::less<>> words{"hey", "hay", "hi", "hei", "okay", "ok"};
  return words;
}

// How recognisers and people write the name when they mean it.
const std::set<std::string, std::less<>>& spellings() {
  static const std::set<std::string, std::less<>> words{"orvik",   "orvick", "orvic",  "orvek", "arvik",
                                                        "orrvik",  "orvique", "orwick", "arvick"};
  return words;
}

// The lower-cased words of `text`: every character without a letter separates them.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  const std::string lower = Text::lowercased(text);
  // Punctuation and digits act as separators too, so "Hey, Orvik!" gives "hey" and "orvik".
  for (const std::string_view character : Text::characters(lower)) {
    if (Text::isLetter(Text::firstScalar(character))) {
      word += character;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The list covers spellings beyond the one-edit limit, such as "orwick" (w for v, c added: two
// edits), while the distance admits unlisted near misses such as "orvin".
bool isName(const std::string& word) { return spellings().contains(word) || distance(word, name) < 2; }

}  // namespace

bool matches(std::string_view text) {
  const std::vector<std::string> words = wordsOf(text);
  // Written as i + 1 < size because size - 1 would wrap round on an empty list. A greeting in last
  // place has no word after it and cannot match.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!greetings().contains(words[i])) continue;
    const std::string& next = words[i + 1];
    if (isName(next)) return true;
    // The joined pair is compared with the name alone: "or vick" is too far from what was said.
    if (i + 2 < words.size() && next + words[i + 2] == name) return true;
  }
  return false;
}

std::size_t distance(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> left = Text::characters(a);
  const std::vector<std::string_view> right = Text::characters(b);
  if (left.empty()) return right.size();
  if (right.empty()) return left.size();
  std::vector<std::size_t> row(right.size() + 1);
  // Row holds the distances from the first i characters of `a` to every prefix of `b`. For i = 0
  // that is j insertions.
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  std::vector<std::size_t> next(row.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    next[0] = i + 1;
    for (std::size_t j = 0; j < right.size(); ++j) {
      const std::size_t substitute = row[j] + (left[i] == right[j] ? 0 : 1);
      // Takes the cheapest of substituting or keeping, inserting, and deleting. "orvik" to
      // "arvick" comes to 2: o becomes a, and c is inserted.
      next[j + 1] = std::min({substitute, next[j] + 1, row[j + 1] + 1});
    }
    // The finished row becomes the previous one; the old values left in `next` are all overwritten
    // in the following pass.
    std::swap(row, next);
  }
  return row.back();
}

}  // namespace sundrelane::WakePhrase
