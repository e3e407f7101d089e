#include "Guard/NameFinder.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "Guard/WordList.hpp"
#include "Guard/WordTokens.hpp"

namespace sundrelane {

namespace {

using WordTokens::Token;

// Lower-case words that may stand inside a name: "Bank of England", "Ludwig van Beethoven", "Pieter van der
// Berg".
const std::unordered_set<std::string> particles{"of",  "de",  "van", "von", "der",  "den", "da",  "la", "le",
                                                "du",  "del", "di",  "della", "dos", "das", "bin", "al", "y",
                                                "ter", "ten", "ibn", "zu",  "dei", "degli", "do", "des", "el"};

// Particles that are no article or preposition of a language the finder reads: they join a name after a given
// name on their own ("Giovanni di Stefano", "Ursula von Brandt").
const std::unordered_set<std::string> nameOnlyParticles{"van", "von", "da", "di", "dos", "das", "ibn", "bin",
                                                        "ter", "ten", "zu", "del", "della", "degli", "dei"};

// Words right before a name that make a run of unknown capitalised words (or a lower-case given name) a
// person: "call john", "a message from Oluwaseun Bakare", "Hi Marcus".
const std::unordered_set<std::string> personLeads{"call", "text", "email", "ask", "tell", "remind", "meet", "met",
                                                  "with", "from", "thank", "thanks", "invite", "dear", "hi", "hello",
                                                  "hey", "told", "asked", "cc", "ping", "message", "by", "and"};

// The person leads that are verbs taking a person as their object.
const std::unordered_set<std::string> personVerbLeads{"call", "text", "email", "ask", "tell", "remind", "meet",
                                                      "met", "told", "asked", "thank", "invite", "cc", "ping"};

// Verbs right after a name that make it a person: "Georgia said", "Grace called".
const std::unordered_set<std::string> personVerbs{
    "said", "says", "asked", "asks", "called", "calls", "sent", "sends", "wrote", "writes", "told", "tells",
    "wants", "wanted", "replied", "emailed", "texted", "thinks", "thought", "signed", "left", "joined", "went"};

// Organisation words that also name a unit inside any organisation: "the Accounts Department", "the Steering
// Committee" are no organisation's name unless some other word of the run is a name.
const std::unordered_set<std::string> unitHeads{"department", "committee", "team", "office", "desk", "division",
                                                "unit", "center", "centre", "council", "board", "group"};

// Last words that make a run a place, whatever its first word: "Margaret River", "Lake Victoria" is not.
const std::unordered_set<std::string> placeHeads{"river",  "lake",   "island", "islands", "bay",   "valley",
                                                 "beach",  "creek",  "falls",  "coast",   "county", "mountains",
                                                 "hills",  "forest", "desert", "sea",     "ocean", "peninsula",
                                                 "canyon", "gorge",  "glacier"};

// Nouns that a name stands before when it names a thing after a person or place, not the person or place:
// "the Monty Hall problem", "a Victoria sponge", "Jordan shoes", "the Nobel prize".
const std::unordered_set<std::string> eponymHeads{
    "problem",  "theorem",   "paradox",    "effect",  "law",      "principle", "conjecture", "hypothesis",
    "equation", "constant",  "inequality", "lemma",   "algorithm", "method",   "distribution", "transform",
    "series",   "number",    "numbers",    "scale",   "index",    "curve",     "diagram",    "cipher",
    "syndrome", "disease",   "sponge",     "cake",    "pudding",  "sauce",     "salad",      "sandwich",
    "shoes",    "sneakers",  "trainers",   "boots",   "jeans",    "prize",     "award",      "medal",
    "trophy",   "machine",   "test",       "complex", "fallacy",  "dilemma",   "maneuver",   "manoeuvre"};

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
      nonNames_(WordList::foldedSet("non-names.txt")),
      commonWords_(WordList::foldedSet("english-words.txt")) {
  // The packaged lists hold many names that are also common words ("Guy", "Rust"); only the hand-written lists
  // are trusted with those.
  for (auto [list, into] : {std::pair{"given-names-packaged.txt", &givenNames_}, {"surnames-packaged.txt", &surnames_}})
    for (const std::string& name : WordList::foldedSet(list)) {
      if (!commonWords_.contains(name)) into->insert(name);
      else if (into == &givenNames_) commonGivenNames_.insert(name);
    }
  // Keys of several words join their folded words with single spaces.
  auto keyOf = [](const std::string& entry, std::size_t& words) {
    const icu::UnicodeString utf16 = Text::toUnicodeString(entry);
    const auto tokens = WordTokens::words(utf16);
    std::string key;
    for (const Token& token : tokens) key += (key.empty() ? "" : " ") + WordTokens::folded(utf16, token);
    words = tokens.size();
    return key;
  };
  for (const char* list : {"countries.txt", "cities.txt", "places-packaged.txt"}) {
    for (const std::string& place : WordList::entries(list)) {
      std::size_t words = 0;
      places_.insert(keyOf(place, words));
      longestPlace_ = std::max(longestPlace_, words);
    }
  }
  for (const std::string& name : WordList::entries("organizations.txt")) {
    std::size_t words = 0;
    const std::string key = keyOf(name, words);
    const icu::UnicodeString utf16 = Text::toUnicodeString(name);
    const bool capitalsOnly = utf16.length() > 1 && utf16 == icu::UnicodeString(utf16).toUpper();
    // A one-word name that is also a common word ("Shell", "Orange") would be found in every other sentence.
    if (words == 1 && !capitalsOnly && commonWords_.contains(key)) continue;
    auto [entry, added] = organizations_.emplace(key, capitalsOnly);
    if (!added) entry->second = entry->second && capitalsOnly;
    longestPlace_ = std::max(longestPlace_, words);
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
      // Lower-case words are looked up as particles, as the words around a name, and as given names.
      if ((token.end - token.start >= 2 || first == u'y') && token.end - token.start <= 12 && u_isalpha(first))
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

  // Known places and organisations may span words that are no names alone ("New York", "Wells Fargo"): mark
  // them first, each as one unit of words [i, unitEnd[i]), the longest known name from each word.
  enum class Known : uint8_t { none, place, organization };
  std::vector<std::size_t> unitEnd(words.size(), 0);
  std::vector<Known> known(words.size(), Known::none);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].capitalised) continue;
    std::string key;
    bool capitals = true;
    for (std::size_t n = 0; n < longestPlace_ && i + n < words.size(); ++n) {
      const Word& word = words[i + n];
      if (n > 0 && !(word.capitalised || particles.contains(word.key))) break;
      if (n > 0 && !joinsName(text, words[i + n - 1], word)) break;
      key += (n > 0 ? " " : "") + word.key;
      capitals = capitals && (word.allCapitals || !word.capitalised);
      if (!word.capitalised) continue;
      if (places_.contains(key)) {
        unitEnd[i] = i + n + 1;
        known[i] = Known::place;
      }
      if (auto organization = organizations_.find(key); organization != organizations_.end() &&
                                                         (!organization->second || capitals)) {
        unitEnd[i] = i + n + 1;
        known[i] = Known::organization;
      }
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
  // A common word, or an inflected form of one (the list keeps stems only): "Accounts", "Meetings".
  auto common = [&](const Word& w) {
    if (commonWords_.contains(w.key) || stop.contains(w.key)) return true;
    const std::string& k = w.key;
    auto stemListed = [&](std::size_t cut) { return k.size() > cut + 2 && commonWords_.contains(k.substr(0, k.size() - cut)); };
    return (k.ends_with("s") && stemListed(1)) || (k.ends_with("es") && stemListed(2)) ||
           (k.ends_with("ed") && (stemListed(2) || stemListed(1))) || (k.ends_with("ing") && stemListed(3)) ||
           (k.ends_with("ly") && stemListed(2));
  };
  auto nameLike = [&](std::size_t i) {
    const Word& w = words[i];
    if (!w.capitalised) return false;
    if (unitEnd[i]) return true;
    if (honorifics_.contains(w.key)) return false;
    if (w.allCapitals) return organizationWords_.contains(w.key) || places_.contains(w.key);
    if (stop.contains(w.key)) {
      // "Nguyễn Văn An": a given name that is also a function word counts right after a name on its line.
      return givenNames_.contains(w.key) && i > 0 && words[i - 1].capitalised && !words[i - 1].allCapitals &&
             (givenNames_.contains(words[i - 1].key) || surnames_.contains(words[i - 1].key)) &&
             joinsName(text, words[i - 1], w) && !sentenceBreakIn(text, words[i - 1].token.end, w.token.start);
    }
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
  // The word before `i` on the same line that makes what follows a person: "with", "call", "Hi".
  auto personLeadBefore = [&](std::size_t i) {
    if (i == 0 || sentenceBreakIn(text, words[i - 1].token.end, words[i].token.start)) return false;
    return personLeads.contains(words[i - 1].key) && words[i].token.start - words[i - 1].token.end <= 2;
  };
  auto personVerbAfter = [&](std::size_t last) {
    if (last + 1 >= words.size() || words[last].end != words[last].token.end) return false;
    const Word& next = words[last + 1];
    return !next.capitalised && personVerbs.contains(next.key) && !sentenceBreakIn(text, words[last].token.end, next.token.start);
  };

  // A lower-case noun right after the run that makes it a thing named after someone ("Monty Hall problem"); a
  // possessive keeps the name ("Anna's shoes").
  auto eponymAfter = [&](std::size_t last) {
    if (last + 1 >= words.size() || words[last].end != words[last].token.end) return false;
    const Word& next = words[last + 1];
    return !next.capitalised && eponymHeads.contains(next.key) && joinsName(text, words[last], next);
  };

  std::vector<EntityMatch> matches;
  std::vector<bool> lowerCaseName(words.size(), false);
  std::size_t i = 0;
  while (i < words.size()) {
    if (!nameLike(i)) {
      // "call john tomorrow", "lunch with tom and emma": a lower-case given name that is no common word, right
      // after a word that introduces a person.
      const Word& w = words[i];
      // After a verb that takes a person ("call", "text") a given name that is also a word still counts.
      if (!w.capitalised && !w.key.empty() && i > 0 &&
          (words[i - 1].key == "and" ? i >= 2 && lowerCaseName[i - 2] : personLeadBefore(i)) &&
          !sentenceBreakIn(text, words[i - 1].token.end, w.token.start) && givenName(w) &&
          (personVerbLeads.contains(words[i - 1].key) || !common(w))) {
        lowerCaseName[i] = true;
        matches.push_back(EntityMatch{PIIKind::personName, Text::Range{static_cast<std::size_t>(w.token.start),
                                                                       static_cast<std::size_t>(w.end - w.token.start)}});
      }
      ++i;
      continue;
    }
    // Gather the run as units: a known place or organisation counts as one unit.
    std::vector<std::pair<std::size_t, std::size_t>> units;  // [first word, end word)
    std::size_t j = i;
    while (true) {
      const std::size_t end = unitEnd[j] ? unitEnd[j] : j + 1;
      units.emplace_back(j, end);
      if (end >= words.size() || !joinsName(text, words[end - 1], words[end])) break;
      if (nameLike(end)) {
        j = end;
        continue;
      }
      // Particles inside a name, followed by a capitalised word: any such word after "of" ("Institute of
      // Technology"), a name after the others when the run starts with a given name or the word after them is
      // a known name ("Pieter van der Berg", "Maria de Sousa", but not "Will Brandt den Vertrag").
      std::size_t after = end;
      while (after < words.size() && after < end + 3 && !words[after].capitalised &&
             particles.contains(words[after].key) && after + 1 < words.size() &&
             joinsName(text, words[after], words[after + 1]))
        ++after;
      // Articles among the particles ("de", "den", "la") join only before a known name or after another
      // particle: "Luis de León", "Anne-Marie de la Cruz", not "Brandt den Vertrag".
      const bool nameParticles = after > end + 1 || nameOnlyParticles.contains(words[end].key);
      if (after > end && after < words.size() && nameLike(after) &&
          ((after == end + 1 && words[end].key == "of") || knownName(words[after]) ||
           (nameParticles && givenName(words[units.front().first])))) {
        j = after;
        continue;
      }
      break;
    }
    const std::size_t runEnd = units.back().second;

    i = runEnd;
    bool hasOrganizationWord = false;
    for (std::size_t k = units.front().first; k < runEnd; ++k)
      if (words[k].capitalised && organizationWords_.contains(words[k].key)) hasOrganizationWord = true;
    // A capitalised word that merely starts a sentence is judged by what follows. A known given name or place
    // stays unless it is also a common word standing alone ("Grace periods", "Nice work"); an unknown word
    // stays only before a family name ("Bartholomew Quinn"); a family name alone is too often a common word
    // ("Park", "Young").
    const std::size_t lead = units.front().first;
    if (startsSentence(lead) && units.front().second == lead + 1 && !hasOrganizationWord) {
      const std::size_t runLast = units.back().second - 1;
      // A given name that is also a common word counts before a family name: "Yaw Boateng", "Clément Roux".
      const bool knownLead = givenName(words[lead]) || unitEnd[lead] ||
                             (units.size() == 2 && commonGivenNames_.contains(words[lead].key) &&
                              surnames_.contains(words[runLast].key));
      const bool keep =
          knownLead ? !common(words[lead]) || units.size() > 1 || personVerbAfter(lead)
                    : units.size() > 1 && !common(words[lead]) &&
                          (surnames_.contains(words[runLast].key) || surnames_.contains(words[lead].key));
      if (!keep) units.erase(units.begin());
    }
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
      bool allUncommon = true;
      for (std::size_t k = first; k <= last; ++k)
        if (words[k].capitalised && common(words[k]) && !knownName(words[k])) allUncommon = false;
      const bool oneKnownUnit = segment.size() == 1 && unitEnd[first] == last + 1;
      // A capitalised function word inside a sentence right before the run makes it part of a longer name
      // this language cannot judge ("hat Will Brandt" read as English); another language's pass may.
      const bool afterCapitalisedFunctionWord = first > 0 && words[first - 1].capitalised &&
                                                stop.contains(words[first - 1].key) && !startsSentence(first - 1) &&
                                                joinsName(text, words[first - 1], words[first]);
      std::optional<PIIKind> kind;
      bool onlyCommonBeforeUnit = unitHeads.contains(words[last].key) && !allUncommon;
      for (std::size_t k = first; k < last && onlyCommonBeforeUnit; ++k)
        if (words[k].capitalised && !common(words[k])) onlyCommonBeforeUnit = false;
      if (hasOrganizationWord && last > first && onlyCommonBeforeUnit) continue;
      if (hasOrganizationWord && last > first) kind = PIIKind::organization;
      else if (oneKnownUnit && known[first] == Known::organization) kind = PIIKind::organization;
      else if (oneKnownUnit && givenName(words[first]) && personVerbAfter(last)) kind = PIIKind::personName;
      else if (oneKnownUnit) kind = inTitle ? std::nullopt : std::optional(PIIKind::placeName);
      else if (last > first && placeHeads.contains(words[last].key)) kind = PIIKind::placeName;
      else if (afterTitle(first) || givenName(words[first]) || surnames_.contains(words[last].key))
        kind = PIIKind::personName;
      else if (last > first && allUncommon &&
               (surnames_.contains(words[first].key) || personLeadBefore(first) || personVerbAfter(last)))
        kind = PIIKind::personName;
      if (!kind || (*kind == PIIKind::personName && afterCapitalisedFunctionWord)) continue;
      if ((*kind == PIIKind::personName || *kind == PIIKind::placeName) && eponymAfter(last)) continue;
      // One name after "in" or "near" is where something is, not who: "flats in Brooklyn", "a hotel in Victoria".
      if (*kind == PIIKind::personName && first == last && words[last].end == words[last].token.end && first > 0 &&
          !words[first - 1].capitalised && (words[first - 1].key == "in" || words[first - 1].key == "near") &&
          joinsName(text, words[first - 1], words[first]))
        kind = PIIKind::placeName;
      const int32_t start = words[first].token.start;
      matches.push_back(EntityMatch{*kind, Text::Range{static_cast<std::size_t>(start),
                                                       static_cast<std::size_t>(words[last].end - start)}});
    }
  }
  std::sort(matches.begin(), matches.end(), [](const EntityMatch& a, const EntityMatch& b) {
    return a.range.location < b.range.location;
  });
  return matches;
}

}  // namespace sundrelane
