#pragma once

#include <map>
#include <string>
#include <unordered_set>

#include "Guard/EntityFinder.hpp"

namespace sundrelane {

// Finds names of people, places and organisations by rules over runs of capitalised words and word lists
// (given names, family names, countries and large cities, organisation words, titles).
//
// A run is capitalised words joined by single spaces (an initial's full stop, "&" and particles such as
// "of", "van" or "de" may stand inside); a run's first word is dropped when it merely starts a sentence and
// is no known name. A run is:
//   - an organisation when it holds an organisation word ("Acme Corp", "University of Oslo");
//   - a place when the whole run is a known country, region or city ("New York");
//   - a person after a title ("Dr. Okafor"), or when it starts with a known given name or ends with a known
//     family name ("Anna Berg", "Smith").
// Other runs (product names, headings) are left alone. Function words of the text's language, months,
// weekdays and other common capitalised words never count as names.
class NameFinder final : public EntityFinder {
 public:
  // The process-wide finder, built from the word lists on first use (safe from any thread).
  static const NameFinder& shared();

  std::vector<EntityMatch> find(const icu::UnicodeString& text, std::string_view language) const override;

 private:
  NameFinder();

  using WordSet = std::unordered_set<std::string>;
  const WordSet& functionWords(std::string_view language) const;

  WordSet givenNames_, surnames_, places_, organizationWords_, honorifics_, nonNames_;
  std::size_t longestPlace_ = 1;  // words in the longest place name
  std::map<std::string, WordSet, std::less<>> functionWords_;
};

}  // namespace sundrelane
