#include "Guard/AddressFinder.hpp"

#include <algorithm>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "Guard/WordList.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// What the patterns' "\s" matches (the White_Space property), with ASCII looked at directly.
bool isSpaceAt(const icu::UnicodeString& text, int32_t at) {
  const UChar c = text.getBuffer()[at];
  return c < 0x80 ? c == u' ' || (c >= u'\t' && c <= u'\r') : static_cast<bool>(u_isUWhiteSpace(text.char32At(at)));
}

// What the patterns' "\d" matches: a decimal digit of any script.
bool isDigitAt(const icu::UnicodeString& text, int32_t at) {
  const UChar c = text.charAt(at);
  return c < 0x80 ? c >= u'0' && c <= u'9' : u_charType(text.char32At(at)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isASCIILetter(UChar c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }

UChar32 codePointBefore(const icu::UnicodeString& text, int32_t at) { return at > 0 ? text.char32At(at - 1) : U_SENTINEL; }

bool isLetterOrMark(UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

// Whether a word of digits or letters may start at `at`: what stands before is no letter, mark or digit
// (where "\b" can hold before a digit or a letter).
bool mayStartWord(const icu::UnicodeString& text, int32_t at) {
  if (at == 0) return true;
  if (const UChar unit = text.charAt(at - 1); unit < 0x80) return !isASCIILetter(unit) && !(unit >= u'0' && unit <= u'9');
  const UChar32 before = codePointBefore(text, at);
  return !isLetterOrMark(before) && u_charType(before) != U_DECIMAL_DIGIT_NUMBER;
}

// `words` as one alternation of literal texts, in their order.
std::string literals(const std::vector<std::string>& words) {
  std::string pattern = "(?:";
  for (std::size_t i = 0; i < words.size(); ++i) pattern += (i ? "|" : "") + Regex::escapedPattern(words[i]);
  return pattern + ")";
}

std::vector<icu::UnicodeString> unicodeStrings(const std::vector<std::string>& words) {
  std::vector<icu::UnicodeString> strings;
  for (const std::string& word : words) strings.push_back(Text::toUnicodeString(word));
  return strings;
}

// The entries of a list as one alternation of literal texts, longest first (so "New York" wins over "New").
std::string alternation(std::string_view list, bool capitaliseFirst = false) {
  std::vector<std::string> entries = WordList::entries(list);
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string pattern = "(?:";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string entry = entries[i];
    if (capitaliseFirst && !entry.empty() && entry[0] >= 'a' && entry[0] <= 'z') entry[0] = static_cast<char>(entry[0] - 32);
    pattern += (i ? "|" : "") + Regex::escapedPattern(entry);
  }
  return pattern + ")";
}

}  // namespace

const AddressFinder& AddressFinder::shared() {
  static const AddressFinder finder;
  return finder;
}

AddressFinder::AddressFinder() {
  const std::string word = R"([\p{L}\p{M}'’\-]*)";
  const std::string capitalised = R"(\p{Lu})" + word;
  const std::string streetWord = "(?:" + capitalised + R"(|\d{1,3}(?:st|nd|rd|th))\.?)";
  const std::string direction = R"((?:N|S|E|W|NE|NW|SE|SW|North|South|East|West)\.?)";
  const std::string types = alternation("street-types.txt");
  const std::string units = alternation("address-units.txt");
  const std::string regions = alternation("regions.txt");
  const std::string cities = alternation("cities.txt");
  const std::string city = capitalised + R"((?:\s+)" + capitalised + "){0,2}";
  const std::string zip = R"((?:\d{5}(?:-\d{4})?|[A-Z]{1,2}\d[A-Z\d]?\s?\d[A-Z]{2}|[A-Z]\d[A-Z]\s?\d[A-Z]\d))";
  const std::string unit = R"((?:,?\s+)" + units + R"(\.?\s*#?\s*[A-Za-z0-9\-]{1,6}\b|,?\s+#\s?\d{1,5}[A-Za-z]?\b))";
  const std::string englishTail = R"((?:,\s*)" + city + R"(,?\s+)" + regions + R"(\b(?:,?\s+)" + zip + R"()?\b|,\s*)" +
                                  city + R"(,?\s+)" + zip + R"(\b|,\s*)" + cities + R"((?:\s+\d{1,2})?\b))";
  const std::string europeanTail = R"((?:,?\s+(?:(?:[A-Z]{1,2}-)?\d{4,5}(?:\s?[A-Z]{2})?|\d{3}\s\d{2})\s+)" + capitalised +
                                   R"((?:[ \t](?:(?:am|an|der|sur|upon|on)[ \t])?)" + capitalised + ")?)";
  const std::string houseNumber = R"(\d{1,5}[A-Za-z]?(?:[\-–/]\d{1,5}[A-Za-z]?)?)";

  // "Flat 3, 12 Church Road": a unit may also come first.
  const std::string leadingUnit = "(?:" + units + R"(\.?\s*#?\s*[A-Za-z0-9\-]{1,6},?\s+)?)";
  // The lookaheads only fail early where the alternations after them cannot match (a long run of numbers
  // would otherwise try every street word and type at every number).
  const std::string english = R"(\b(?=\p{Lu}|\d{1,5}[A-Za-z]?(?:[\-–/]\d{1,5}[A-Za-z]?)?\s+(?:\p{Lu}|\d{1,3}[snrt])))" +
                              leadingUnit + houseNumber + R"(\s+(?:)" + direction + R"(\s+)?(?:(?:)" + streetWord +
                              R"(\s+){1,4}?)" + types + R"(\b\.?|Broadway\b)(?:\s+)" + direction + R"(\b)?)" + "(?:" +
                              unit + ")?" + englishTail + "?";

  // A word may start only where no letter or hyphen stands before it: otherwise each capital inside a long
  // hyphenated run would start a match that reads the rest of the run again.
  const std::string wordStart = R"(\b(?<![\p{L}\p{M}\-]))";
  // A capitalised word before a house number; its ending is checked in code (one look per candidate
  // instead of trying every ending at every letter).
  const std::string compound = wordStart + R"((?:(?:[Vv]an|[Vv]on|[Dd]e[rn]?|[Hh]et|Sint|Sankt)\s+)?(\p{Lu}[\p{L}\p{M}\-]*\.?)\s+\d{1,4}[ \t]?[a-zA-Z]?\b)" +
                               europeanTail + "?";
  // "Karl Johans gate 22", "Bağdat Caddesi 120", "Gran Vía 32": a street word after the name.
  const std::vector<std::string> typeWords{"gate", "gata", "gatan", "vej", "vei", "Caddesi", "Cad.", "Sokak", "Sokağı", "Vía", "Utca", "utca", "tér"};
  const std::string typeAfter = wordStart + capitalised + R"((?:\s+)" + capitalised + R"()?\s+)" + literals(typeWords) +
                                R"(\s+\d{1,4}[a-zA-Z]?\b)" + europeanTail + "?";

  // "Mariahilfer Straße 88": a place-name adjective before a street word of its own.
  const std::vector<std::string> adjectiveWords{"Straße", "Strasse", "Weg", "Platz", "Allee", "Gasse", "Ring", "Damm", "Ufer"};
  const std::string adjectiveStreet = wordStart + R"(\p{Lu}[\p{L}\p{M}\-]*er\s+)" + literals(adjectiveWords) +
                                      R"(\s+\d{1,4}[ \t]?[a-zA-Z]?\b)" + europeanTail + "?";
  const std::string particle = R"((?:(?:de la|de los|de las|de|del|des|du|di|della|delle|da|do|dos|das)\s+|d['’]|l['’]))";
  const std::string streetName = particle + "?" + capitalised + R"((?:\s+)" + particle + "?" + capitalised + "){0,3}";
  const std::string numberFirst = R"(\b\d{1,4}(?:\s?(?:bis|ter))?,?\s+(?=\p{L})(?i:)" + alternation("street-leads.txt") +
                                  R"()\s+)" + streetName + europeanTail + "?";
  const std::string numberLast = R"(\b(?i:)" + alternation("street-leads.txt") + R"()\s+)" + streetName +
                                 R"(,?\s+\d{1,4}[a-zA-Z]?\b)" + europeanTail + "?";
  const std::string postBox = R"(\bP\.?\s?O\.?\s+Box\s+\d{1,6}\b(?:)" + englishTail + "|" + europeanTail + ")?";

  // Trying a shape at every position costs more than finding, once, the words every match of it holds: a
  // shape is tried only at the few positions near such words where a match of it can start.
  patterns_ = {
      Shape{Regex(english), Starts::numberOrUnit},
      Shape{Regex(adjectiveStreet), Starts::beforeListedWord, false, unicodeStrings(adjectiveWords), 1},
      Shape{Regex(numberFirst), Starts::numberBeforeLeadWord},
      Shape{Regex(numberLast), Starts::leadWord},
      Shape{Regex(postBox), Starts::beforeListedWord, false, {icu::UnicodeString(u"Box")}, 2},
      Shape{Regex(typeAfter), Starts::beforeListedWord, false, unicodeStrings(typeWords), 2},
      Shape{Regex(compound), Starts::beforeNumber, true},
  };
  units_ = unicodeStrings(WordList::entries("address-units.txt"));
  // The english shape starts only at a capital or a digit: a unit word that does not start with a capital
  // starts none of its matches.
  for (const icu::UnicodeString& word : units_)
    if (word.charAt(0) >= u'A' && word.charAt(0) <= u'Z') unitInitials_[word.charAt(0)] = true;
  for (const std::string& lead : WordList::entries("street-leads.txt")) {
    leads_.push_back(Text::toUnicodeString(lead).foldCase());
    std::string folded;
    leads_.back().toUTF8String(folded);
    if (std::all_of(folded.begin(), folded.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      asciiLeads_[static_cast<unsigned char>(folded[0])].push_back(folded);
    }
  }
  for (std::string suffix : WordList::entries("street-suffixes.txt")) suffixes_.push_back(Text::fold(suffix));

  // What may follow a street on its line or on the next lines: a postcode of one of the main postal systems,
  // a town, a region's code, a country.
  const std::string postcode =
      R"((?:[A-Z]{1,2}\d[A-Z\d]?\s?\d[A-Z]{2}|[A-Z]\d[\dW]\s?[A-Z\d]{4}|[A-Z]\d[A-Z]\s?\d[A-Z]\d|(?:[A-Z]{1,2}-)?\d{4,5}(?:-\d{3,4})?(?:\s?[A-Z]{2}\b)?|\d{2}-\d{3}|\d{3}\s\d{2}))";
  const std::string town = capitalised + R"((?:\s(?:am|an|der|de|la|sur|upon|on|del|di)?\s?)" + capitalised + "){0,2}";
  const std::string district = R"((?:\s\d{1,2}\b)?)";
  sameLineTail_ = Regex(R"(^(?:,?[ \t]+)" + postcode + R"(\b(?:[ \t]+)" + town + ")?" + R"(|,[ \t]*)" + town + district +
                        R"((?:,?[ \t]+(?:[A-Z]{2,3}[ \t]+)?)" + postcode + R"(\b)?(?:,[ \t]*)" + town + ")?)");
  nextLine_ = Regex(R"((?:)" + postcode + R"((?:[ \t]+)" + town + R"()?|)" + town + district + R"((?:,?[ \t]+(?:[A-Z]{2,3}[ \t]+)?)" +
                    postcode + R"()?)[ \t]*)");
  leadingPostcode_ = Regex("^" + postcode + R"((?=[ \t,.;:!?]|$))");
  for (const char* list : {"countries.txt", "cities.txt", "regions.txt", "places-packaged.txt"})
    for (const std::string& place : WordList::entries(list)) places_.insert(Text::fold(place));
}

Text::Range AddressFinder::extended(const icu::UnicodeString& text, Text::Range range) const {
  // The rest of the street's line, then up to three short lines that hold only a town, a postcode or a
  // country ("58 Mill Road\nCambridge\nCB1 2AS").
  // Where the line from `from` ends, looking no further than `limit` units: a long line must not be read to its
  // end for every street on it.
  auto lineEnd = [&](int32_t from, int32_t limit) {
    int32_t end = from;
    const int32_t stop = std::min(text.length(), from + limit);
    while (end < stop && text.charAt(end) != u'\n' && text.charAt(end) != u'\r') ++end;
    return end;
  };
  auto end = static_cast<int32_t>(range.end());
  {
    const int32_t limit = lineEnd(end, 80);
    const icu::UnicodeString rest(text, end, limit - end);
    try {
      if (auto match = sameLineTail_.firstMatch(Regex::Subject(rest)); match && match->range().length > 0)
        end += static_cast<int32_t>(match->range().length);
    } catch (const RegexError&) {
    }
  }
  // How the line that starts after the line break at or after `from` continues the address, if it does.
  struct Line {
    int32_t start = 0, stop = 0;  // the line, and where the address ends on it
    bool whole = false;           // the address takes the whole line and may go on to the next one
    bool named = false;           // it holds a number or is a known place: a line of other words may be a sentence
  };
  auto continuation = [&](int32_t from) -> std::optional<Line> {
    int32_t next = from;
    while (next < text.length() && (text.charAt(next) == u' ' || text.charAt(next) == u',')) ++next;
    if (next < text.length() && text.charAt(next) == u'\r') ++next;
    if (next >= text.length() || text.charAt(next) != u'\n') return std::nullopt;
    ++next;
    int32_t stop = lineEnd(next, 51);
    if (stop == next || stop - next > 50) return std::nullopt;
    // A full stop or other mark that ends the sentence ends the address too: "Dublin 2\nIreland."
    bool closed = false;
    while (stop > next && u_strchr(u" \t.,;:!?", text.charAt(stop - 1)) != nullptr) {
      closed = closed || text.charAt(stop - 1) != u' ';
      --stop;
    }
    if (stop == next) return std::nullopt;
    const icu::UnicodeString line(text, next, stop - next);
    Line found{next, stop, !closed, false};
    bool fits = false;
    try {
      fits = nextLine_.matchesEntirely(Regex::Subject(line));
      // A line that starts with a postcode ends the address there: "CB1 2AS please".
      if (auto postcode = leadingPostcode_.firstMatch(Regex::Subject(line)); !fits && postcode) {
        fits = true;
        found.stop = next + static_cast<int32_t>(postcode->range().length);
        found.whole = false;
      }
    } catch (const RegexError&) {
    }
    if (!fits) return std::nullopt;
    const std::string folded = Text::fold(Text::fromUnicodeString(icu::UnicodeString(text, next, found.stop - next)));
    found.named = std::any_of(folded.begin(), folded.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                  places_.contains(Text::trimWhitespaceAndNewlines(folded));
    return found;
  };
  for (int lines = 0; lines < 3; ++lines) {
    std::optional<Line> line = continuation(end);
    if (!line) break;
    // A town the lists do not know still counts when a postcode line follows it ("Chester\nCH1 2NP").
    if (!line->named) {
      const std::optional<Line> after = line->whole && lines < 2 ? continuation(line->stop) : std::nullopt;
      if (!after || !after->named || !std::any_of(text.getBuffer() + after->start, text.getBuffer() + after->stop,
                                                  [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        break;
    }
    end = line->stop;
    if (!line->whole) break;
    while (end > line->start && (text.charAt(end - 1) == u' ' || text.charAt(end - 1) == u'\t')) --end;
  }
  return Text::Range{range.location, static_cast<std::size_t>(end) - range.location};
}

AddressFinder::Clues AddressFinder::cluesOf(const icu::UnicodeString& text) const {
  Clues clues;
  const UChar* units = text.getBuffer();
  const int32_t length = text.length();
  for (int32_t at = 0; at < length;) {
    if (isSpaceAt(text, at)) {
      ++at;
      continue;
    }
    // A run of other characters: [start, end). A number or a unit word may start a word inside it.
    const int32_t start = at;
    bool ascii = true;
    for (; at < length && !isSpaceAt(text, at); ++at) {
      const UChar unit = units[at];
      ascii = ascii && unit < 0x80;
      if (unit < 0x80 ? unit >= u'0' && unit <= u'9' : !U16_IS_TRAIL(unit) && isDigitAt(text, at)) {
        if (mayStartWord(text, at)) clues.numberOrUnitStarts.push_back(at);
      } else if (unit < 0x80 && unitInitials_[unit] && mayStartWord(text, at) &&
                 std::any_of(units_.begin(), units_.end(), [&](const icu::UnicodeString& word) {
                   return text.compare(at, word.length(), word) == 0;
                 })) {
        clues.numberOrUnitStarts.push_back(at);
      }
    }
    const int32_t end = at;
    const std::size_t index = clues.runs.size();
    clues.runs.push_back(Run{start, end});
    int32_t next = end;
    while (next < length && isSpaceAt(text, next)) ++next;
    if (next > end && next < length && isDigitAt(text, next)) {
      clues.runsBeforeNumbers.push_back(index);
      // Folding leaves ASCII as it is but for its case.
      std::string folded;
      if (ascii) {
        for (int32_t k = start; k < end; ++k) folded.push_back(static_cast<char>(units[k] | (isASCIILetter(units[k]) ? 0x20 : 0)));
      } else {
        folded = Text::fold(Text::fromUnicodeString(icu::UnicodeString(text, start, end - start)));
      }
      clues.streetBeforeNumber = clues.streetBeforeNumber || hasStreetEnding(folded);
    }
    if (next == end) continue;  // the text ends: no whitespace follows a lead word here

    // A lead word is what is left of the run from where it starts, and no letter stands before it.
    const std::size_t leadsBefore = clues.leadWords.size();
    for (int32_t from = start; from < end; ++from) {
      const UChar first = units[from];
      const bool letter = first < 0x80 ? isASCIILetter(first) : !U16_IS_TRAIL(first) && u_isalpha(text.char32At(from));
      const UChar before = from > 0 ? units[from - 1] : u' ';
      if (!letter || (before < 0x80 ? isASCIILetter(before) : static_cast<bool>(u_isalpha(text.char32At(from - 1)))))
        continue;
      if (ascii) {
        // ASCII folds to itself letter for letter.
        const std::vector<std::string>& leads = asciiLeads_[first | 0x20];
        if (std::any_of(leads.begin(), leads.end(), [&](const std::string& lead) {
              if (static_cast<int32_t>(lead.size()) != end - from) return false;
              for (int32_t k = from; k < end; ++k)
                if (static_cast<char>(units[k] | (isASCIILetter(units[k]) ? 0x20 : 0)) != lead[static_cast<std::size_t>(k - from)])
                  return false;
              return true;
            }))
          clues.leadWords.push_back(from);
        continue;
      }
      UErrorCode status = U_ZERO_ERROR;
      if (std::any_of(leads_.begin(), leads_.end(), [&](const icu::UnicodeString& lead) {
            return u_strCaseCompare(units + from, end - from, lead.getBuffer(), lead.length(), U_FOLD_CASE_DEFAULT,
                                    &status) == 0;
          }))
        clues.leadWords.push_back(from);
    }
    if (clues.leadWords.size() > leadsBefore) clues.leadWordRuns.push_back(index);
  }
  return clues;
}

bool AddressFinder::hasStreetEnding(const std::string& folded) const {
  return std::any_of(suffixes_.begin(), suffixes_.end(), [&](const std::string& s) { return folded.ends_with(s); });
}

std::vector<std::int32_t> AddressFinder::startsOf(const Shape& shape, const icu::UnicodeString& text,
                                                  const Clues& clues) const {
  std::vector<std::int32_t> starts;
  // Where a word of letters, or of digits, may start in the run `back` runs before run `index`.
  auto wordsIn = [&](std::size_t index, std::size_t back, bool digits) {
    if (index < back) return;
    const Run run = clues.runs[index - back];
    for (int32_t at = run.start; at < run.end; at = text.moveIndex32(at, 1)) {
      const UChar32 c = text.char32At(at);
      const bool fits = digits ? u_charType(c) == U_DECIMAL_DIGIT_NUMBER : (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
      if (fits && mayStartWord(text, at)) starts.push_back(at);
    }
  };
  switch (shape.starts) {
    case Starts::numberOrUnit:
      return clues.numberOrUnitStarts;
    case Starts::leadWord:
      return clues.leadWords;
    case Starts::beforeListedWord:
      for (const std::size_t index : clues.runsBeforeNumbers) {
        const Run run = clues.runs[index];
        if (std::none_of(shape.words.begin(), shape.words.end(), [&](const icu::UnicodeString& word) {
              return word.length() == run.end - run.start && text.compare(run.start, word.length(), word) == 0;
            }))
          continue;
        for (int back = shape.runsBefore; back >= 1; --back) wordsIn(index, static_cast<std::size_t>(back), false);
      }
      break;
    case Starts::beforeNumber:
      if (!clues.streetBeforeNumber) return {};
      for (const std::size_t index : clues.runsBeforeNumbers) {
        wordsIn(index, 1, false);
        wordsIn(index, 0, false);
      }
      break;
    case Starts::numberBeforeLeadWord:
      for (const std::size_t index : clues.leadWordRuns) {
        wordsIn(index, 2, true);
        wordsIn(index, 1, true);
      }
      break;
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

std::vector<Regex::Match> AddressFinder::matchesOf(const Shape& shape, const Regex::Subject& subject, bool everywhere,
                                                   const Clues& clues) const {
  if (everywhere) return shape.regex.allMatches(subject);
  const std::vector<std::int32_t> starts = startsOf(shape, subject.utf16(), clues);
  if (starts.empty()) return {};
  return shape.regex.matchesStartingAt(subject, starts);
}

std::vector<EntityMatch> AddressFinder::find(const icu::UnicodeString& text, std::string_view) const {
  return search(text, false);
}

std::vector<EntityMatch> AddressFinder::findTryingEverywhere(const icu::UnicodeString& text) const {
  return search(text, true);
}

std::vector<EntityMatch> AddressFinder::search(const icu::UnicodeString& text, bool everywhere) const {
  const Regex::Subject subject(text);
  Clues clues;
  if (!everywhere) clues = cluesOf(text);
  std::vector<Text::Range> found;
  for (const Shape& shape : patterns_) {
    try {
      for (const Regex::Match& match : matchesOf(shape, subject, everywhere, clues)) {
        if (shape.checkStreetEnding) {
          if (!hasStreetEnding(Text::fold(match.text(1)))) continue;
        }
        found.push_back(match.range());
      }
    } catch (const RegexError&) {
      // This shape gave up on this text; the others still count.
    }
  }
  // Earliest first, the longest of those starting together; then drop what overlaps a match already kept.
  std::sort(found.begin(), found.end(), [](const Text::Range& a, const Text::Range& b) {
    return a.location != b.location ? a.location < b.location : a.length > b.length;
  });
  std::vector<EntityMatch> matches;
  for (const Text::Range& range : found) {
    if (!matches.empty() && matches.back().range.end() > range.location) continue;
    matches.push_back(EntityMatch{PIIKind::streetAddress, extended(text, range)});
  }
  return matches;
}

}  // namespace sundrelane
