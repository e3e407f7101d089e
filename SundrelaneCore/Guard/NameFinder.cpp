#include "Guard/NameFinder.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "Guard/WordList.hpp"
#include "Guard/WordTokens.hpp"

namespace sundrelane {

namespace {

using WordTokens::Token;

// Lower-case words that may stand inside a name: "Bank of England", "Ludwig van Beethoven".
const std::unordered_set<std::string> particles{"of", "de", "van", "von", "der", "den", "da", "la", "le", "du",
                                                "del", "di", "della", "dos", "das", "bin", "al", "y", "ter"};

// One word of the text as the finder sees it.
struct Word {
  Token token;       // the whole word
  int32_t end = 0;   // end without a possessive "'s"
  std::string key;   // folded, without the possessive
  bool capitalised = false;
  bool allCapitals = false;
};

bool sentenceBreakIn(const icu::UnicodeString& text, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    const char16_t c = text.charAt(i);
    if (c == u'.' || c == u'!' || c == u'?' || c == u':' || c == u';' || c == u'\n' || c == u'\r' || c == u'\u2022' ||
        c == u'*' || c == u'#' || c == u'|')
      return true;
  }
  return false;
}

// The gap between two words lets them belong to one name: spaces on one line, or an initial's full stop, or
// an ampersand.
bool joinsName(const icu::UnicodeString& text, const Word& left, const Word& right) {
  if (left.end != left.token.end) return false;  // a possessive ends the name
  const int32_t from = left.token.end, to = right.token.start;
  if (to - from < 1 || to - from > 3) return false;
  bool sawDot = false, sawAmpersand = false;
  for (int32_t i = from; i < to; ++i) {
    const char16_t c = text.charAt(i);
    if (c == u' ' || c == u'\u00A0') continue;
    if (c == u'.' && !sawDot && left.token.end - left.token.start == 1) sawDot = true;
    else if (c == u'&' && !sawAmpersand) sawAmpersand = true;
    else return false;
  }
  return true;
}

}  // namespace

const NameFinder& NameFinder::shared() {
  static const NameFinder finder;
  return finder;
}

NameFinder::NameFinder()
    : givenNames_(WordList::foldedSet("given-names.txt")),
      surnames_(WordList::foldedSet("surnames.txt")),
      organizationWords_(WordList::foldedSet("organization-words.txt")),
      honorifics_(WordList::foldedSet("honorifics.txt")),
      nonNames_(WordList::foldedSet("non-names.txt")) {
  for (const char* list : {"countries.txt", "cities.txt"}) {
    for (const std::string& place : WordList::entries(list)) {
      const icu::UnicodeString utf16 = Text::toUnicodeString(place);
      const auto tokens = WordTokens::words(utf16);
      std::string key;
      for (const Token& token : tokens) key += (key.empty() ? "" : " ") + WordTokens::folded(utf16, token);
      places_.insert(key);
      longestPlace_ = std::max(longestPlace_, tokens.size());
    }
  }
  for (const char* language : {"en", "de", "fr", "es", "it", "nl", "pt"})
    functionWords_.emplace(language, WordList::foldedSet(std::string("stopwords-") + language + ".txt"));
}

const NameFinder::WordSet& NameFinder::functionWords(std::string_view language) const {
  auto found = functionWords_.find(language);
  if (found == functionWords_.end()) found = functionWords_.find("en");
  return found->second;
}

std::vector<EntityMatch> NameFinder::find(const icu::UnicodeString& text, std::string_view language) const {
  const WordSet& stop = functionWords(language);
  const std::vector<Token> tokens = WordTokens::words(text);
  std::vector<Word> words;
  words.reserve(tokens.size());
  for (const Token& token : tokens) {
    Word word{token, token.end, {}, false, false};
    const UChar32 first = text.char32At(token.start);
    word.capitalised = u_isupper(first) || u_istitle(first);
    if (!word.capitalised) {
      // Only particles are looked up among lower-case words, and only right after a capitalised one.
      if (token.end - token.start <= 5 && !words.empty() && words.back().capitalised)
        word.key = WordTokens::folded(text, token);
      words.push_back(std::move(word));
      continue;
    }
    if (token.end - token.start > 2) {
      const char16_t apostrophe = text.charAt(token.end - 2);
      if ((apostrophe == u'\'' || apostrophe == u'\u2019') && (text.charAt(token.end - 1) == u's')) word.end -= 2;
    }
    word.key = WordTokens::folded(text, Token{token.start, word.end});
    word.allCapitals = word.end - token.start > 1;
    for (int32_t i = token.start; i < word.end && word.allCapitals; ++i)
      if (u_isalpha(text.charAt(i)) && !u_isupper(text.charAt(i))) word.allCapitals = false;
    words.push_back(std::move(word));
  }

  // Known places may span words that are no names alone ("New York", "The Hague"): mark them first, each as
  // one unit of words [i, placeEnd[i]).
  std::vector<std::size_t> placeEnd(words.size(), 0);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].capitalised) continue;
    std::string key;
    for (std::size_t n = 0; n < longestPlace_ && i + n < words.size(); ++n) {
      const Word& word = words[i + n];
      if (n > 0 && !(word.capitalised || particles.contains(word.key))) break;
      if (n > 0 && !joinsName(text, words[i + n - 1], word)) break;
      key += (n > 0 ? " " : "") + word.key;
      if (word.capitalised && places_.contains(key)) placeEnd[i] = i + n + 1;
    }
  }

  // "Jean-Luc" counts as a given name through its first part.
  auto givenName = [&](const Word& w) {
    if (givenNames_.contains(w.key)) return true;
    const std::size_t hyphen = w.key.find('-');
    return hyphen != std::string::npos && givenNames_.contains(w.key.substr(0, hyphen));
  };
  auto knownName = [&](const Word& w) {
    return givenName(w) || surnames_.contains(w.key) || places_.contains(w.key);
  };
  auto nameLike = [&](std::size_t i) {
    const Word& w = words[i];
    if (!w.capitalised) return false;
    if (placeEnd[i]) return true;
    if (honorifics_.contains(w.key)) return false;
    if (w.allCapitals) return organizationWords_.contains(w.key) || places_.contains(w.key);
    if (stop.contains(w.key)) return false;
    if (nonNames_.contains(w.key)) {
      // "May Lin", "Mark Twain": a given name that is also a common word counts before a family name.
      return givenNames_.contains(w.key) && i + 1 < words.size() && surnames_.contains(words[i + 1].key) &&
             words[i + 1].capitalised && joinsName(text, w, words[i + 1]);
    }
    return true;
  };
  auto startsSentence = [&](std::size_t i) {
    if (i == 0) return true;
    const Word& before = words[i - 1];
    if (!sentenceBreakIn(text, before.token.end, words[i].token.start)) return false;
    return !(honorifics_.contains(before.key) && before.capitalised) && before.token.end - before.token.start > 1;
  };
  auto afterTitle = [&](std::size_t i) {
    if (i == 0) return false;
    const Word& before = words[i - 1];
    if (!before.capitalised || !honorifics_.contains(before.key)) return false;
    const int32_t gap = words[i].token.start - before.token.end;
    if (gap < 1 || gap > 2) return false;
    for (int32_t k = before.token.end; k < words[i].token.start; ++k)
      if (text.charAt(k) != u' ' && text.charAt(k) != u'.') return false;
    return true;
  };

  std::vector<EntityMatch> matches;
  std::size_t i = 0;
  while (i < words.size()) {
    if (!nameLike(i)) {
      ++i;
      continue;
    }
    // Gather the run as units: a known place counts as one unit.
    std::vector<std::pair<std::size_t, std::size_t>> units;  // [first word, end word)
    std::size_t j = i;
    while (true) {
      const std::size_t end = placeEnd[j] ? placeEnd[j] : j + 1;
      units.emplace_back(j, end);
      if (end >= words.size() || !joinsName(text, words[end - 1], words[end])) break;
      if (nameLike(end)) {
        j = end;
        continue;
      }
      // A particle inside a name, followed by a capitalised word: any such word after "of" ("Institute of
      // Technology"), a known name after the others ("Maria de Sousa" but not "Will Brandt den Vertrag").
      if (!words[end].capitalised && particles.contains(words[end].key) && end + 1 < words.size() &&
          joinsName(text, words[end], words[end + 1]) && nameLike(end + 1) &&
          (words[end].key == "of" || knownName(words[end + 1]))) {
        j = end + 1;
        continue;
      }
      break;
    }
    const std::size_t runEnd = units.back().second;

    i = runEnd;
    bool hasOrganizationWord = false;
    for (std::size_t k = units.front().first; k < runEnd; ++k)
      if (words[k].capitalised && organizationWords_.contains(words[k].key)) hasOrganizationWord = true;
    // A capitalised word that merely starts a sentence is no name unless it is a known given name or place
    // (a family name alone is too often a common word: "Park", "Young") or it begins an organisation's name.
    const std::size_t lead = units.front().first;
    if (startsSentence(lead) && units.front().second == lead + 1 && !hasOrganizationWord &&
        !givenName(words[lead]) && !placeEnd[lead])
      units.erase(units.begin());
    if (units.empty()) continue;

    // "of" joins the words of an organisation's name only: "Anna Berg of Acme" is a person and more, and
    // each side is judged on its own (in one pass over the run, so a long chain costs no more than its words).
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> segments(1);
    for (std::size_t u = 0; u < units.size(); ++u) {
      if (u > 0 && !hasOrganizationWord && units[u].first > units[u - 1].second &&
          words[units[u - 1].second].key == "of")
        segments.emplace_back();
      segments.back().push_back(units[u]);
    }
    for (const auto& segment : segments) {
      const std::size_t first = segment.front().first, last = segment.back().second - 1;
      // A place name right after a capitalised common word is part of a title ("Project Phoenix").
      const bool inTitle = first > 0 && words[first - 1].capitalised && !nameLike(first - 1) &&
                           !stop.contains(words[first - 1].key) && !honorifics_.contains(words[first - 1].key) &&
                           joinsName(text, words[first - 1], words[first]);
      std::optional<PIIKind> kind;
      if (hasOrganizationWord && last > first) kind = PIIKind::organization;
      else if (segment.size() == 1 && placeEnd[first] == last + 1)
        kind = inTitle ? std::nullopt : std::optional(PIIKind::placeName);
      else if (afterTitle(first) || givenName(words[first]) || surnames_.contains(words[last].key))
        kind = PIIKind::personName;
      if (!kind) continue;
      const int32_t start = words[first].token.start;
      matches.push_back(EntityMatch{*kind, Text::Range{static_cast<std::size_t>(start),
                                                       static_cast<std::size_t>(words[last].end - start)}});
    }
  }
  return matches;
}

}  // namespace sundrelane
