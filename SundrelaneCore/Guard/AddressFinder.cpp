#include "Guard/AddressFinder.hpp"

#include <algorithm>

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
                                   R"((?:\s+)" + capitalised + ")?)";
  const std::string houseNumber = R"(\d{1,5}[A-Za-z]?(?:[\-–/]\d{1,5}[A-Za-z]?)?)";

  // "Flat 3, 12 Church Road": a unit may also come first.
  const std::string leadingUnit = "(?:" + units + R"(\.?\s*#?\s*[A-Za-z0-9\-]{1,6},?\s+)?)";
  const std::string english = R"(\b)" + leadingUnit + houseNumber + R"(\s+(?:)" + direction + R"(\s+)?(?:(?:)" + streetWord +
                              R"(\s+){1,4}?)" + types + R"(\b\.?|Broadway\b)(?:\s+)" + direction + R"(\b)?)" + "(?:" +
                              unit + ")?" + englishTail + "?";

  // A word may start only where no letter or hyphen stands before it: otherwise each capital inside a long
  // hyphenated run would start a match that reads the rest of the run again.
  const std::string wordStart = R"(\b(?<![\p{L}\p{M}\-]))";
  // A capitalised word before a house number; its ending is checked in code (one look per candidate
  // instead of trying every ending at every letter).
  const std::string compound = wordStart + R"((\p{Lu}[\p{L}\p{M}\-]*)\s+\d{1,4}\s?[a-zA-Z]?\b)" + europeanTail + "?";

  // "Mariahilfer Straße 88": a place-name adjective before a street word of its own.
  const std::string adjectiveStreet = wordStart + R"(\p{Lu}[\p{L}\p{M}\-]*er\s+(?:Straße|Strasse|Weg|Platz|Allee|Gasse|Ring|Damm|Ufer)\s+\d{1,4}\s?[a-zA-Z]?\b)" +
                                      europeanTail + "?";
  const std::string particle = R"((?:(?:de la|de los|de las|de|del|des|du|di|della|delle|da|do|dos|das)\s+|d['’]|l['’]))";
  const std::string streetName = particle + "?" + capitalised + R"((?:\s+)" + particle + "?" + capitalised + "){0,3}";
  const std::string numberFirst = R"(\b\d{1,4}(?:\s?(?:bis|ter))?,?\s+(?i:)" + alternation("street-leads.txt") +
                                  R"()\s+)" + streetName + europeanTail + "?";
  const std::string numberLast = R"(\b)" + alternation("street-leads.txt", true) + R"(\s+)" + streetName +
                                 R"(,?\s+\d{1,4}[a-zA-Z]?\b)" + europeanTail + "?";
  const std::string postBox = R"(\bP\.?\s?O\.?\s+Box\s+\d{1,6}\b(?:)" + englishTail + "|" + europeanTail + ")?";

  for (const std::string& pattern : {english, adjectiveStreet, numberFirst, numberLast, postBox})
    patterns_.push_back(Shape{Regex(pattern), false});
  patterns_.push_back(Shape{Regex(compound), true});
  for (std::string suffix : WordList::entries("street-suffixes.txt")) suffixes_.push_back(Text::fold(suffix));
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
    matches.push_back(EntityMatch{PIIKind::streetAddress, range});
  }
  return matches;
}

}  // namespace sundrelane
