#include "Guard/AddressFinder.hpp"

#include <algorithm>
#include <optional>

#include <unicode/ustring.h>

#include "Guard/WordList.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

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

// A lookahead for the first two letters of the entries of a list, in either case: two look-ups in sets of
// letters let a long case-insensitive alternation be tried only where one of its entries may start (tried at
// every word it costs more than all the other shapes together).
std::string leadingLetters(std::string_view list) {
  icu::UnicodeString first, second;
  for (const std::string& entry : WordList::entries(list)) {
    const icu::UnicodeString letters = Text::toUnicodeString(entry);
    if (letters.length() < 2) return "";
    for (auto [at, into] : {std::pair{0, &first}, {1, &second}}) {
      const icu::UnicodeString letter(letters, at, 1);
      *into += letter;
      *into += icu::UnicodeString(letter).toUpper();
    }
  }
  return "(?=[" + Regex::escapedPattern(Text::fromUnicodeString(first)) + "][" +
         Regex::escapedPattern(Text::fromUnicodeString(second)) + "])";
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
  const std::string typeAfter = wordStart + capitalised + R"((?:\s+)" + capitalised +
                                R"()?\s+(?:gate|gata|gatan|vej|vei|Caddesi|Cad\.|Sokak|Sokağı|Vía|Utca|utca|tér)\s+\d{1,4}[a-zA-Z]?\b)" +
                                europeanTail + "?";

  // "Mariahilfer Straße 88": a place-name adjective before a street word of its own.
  const std::string adjectiveStreet = wordStart + R"(\p{Lu}[\p{L}\p{M}\-]*er\s+(?:Straße|Strasse|Weg|Platz|Allee|Gasse|Ring|Damm|Ufer)\s+\d{1,4}[ \t]?[a-zA-Z]?\b)" +
                                      europeanTail + "?";
  const std::string particle = R"((?:(?:de la|de los|de las|de|del|des|du|di|della|delle|da|do|dos|das)\s+|d['’]|l['’]))";
  const std::string streetName = particle + "?" + capitalised + R"((?:\s+)" + particle + "?" + capitalised + "){0,3}";
  const std::string numberFirst = R"(\b\d{1,4}(?:\s?(?:bis|ter))?,?\s+(?=\p{L})(?i:)" + alternation("street-leads.txt") +
                                  R"()\s+)" + streetName + europeanTail + "?";
  const std::string numberLast = R"(\b)" + leadingLetters("street-leads.txt") + R"((?i:)" + alternation("street-leads.txt") + R"()\s+)" + streetName +
                                 R"(,?\s+\d{1,4}[a-zA-Z]?\b)" + europeanTail + "?";
  const std::string postBox = R"(\bP\.?\s?O\.?\s+Box\s+\d{1,6}\b(?:)" + englishTail + "|" + europeanTail + ")?";

  for (const std::string& pattern : {english, adjectiveStreet, numberFirst, numberLast, postBox, typeAfter})
    patterns_.push_back(Shape{Regex(pattern), false});
  patterns_.push_back(Shape{Regex(compound), true});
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

std::vector<EntityMatch> AddressFinder::find(const icu::UnicodeString& text, std::string_view) const {
  const Regex::Subject subject(text);
  std::vector<Text::Range> found;
  for (const Shape& shape : patterns_) {
    try {
      for (const Regex::Match& match : shape.regex.allMatches(subject)) {
        if (shape.checkStreetEnding) {
          const std::string street = Text::fold(match.text(1));
          if (std::none_of(suffixes_.begin(), suffixes_.end(), [&](const std::string& s) { return street.ends_with(s); }))
            continue;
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
