#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Guard/EntityFinder.hpp"

namespace sundrelane {

// Finds names of people, places and organisations by rules over runs of capitalised words and word lists
// (given names, family names, countries and large cities, organisation words, titles).
//
// A run is capitalised words joined by single spaces (an initial's full stop, "&" and particles such as
// "of", "van" or "de" may stand inside); a run's first word is dropped when it merely starts a sentence and
// is no known name. A run is:
//   - an organisation when it holds an organisation word ("Acme Corp", "University of Oslo") or the whole run
//     is a well-known organisation ("Deloitte", "Wells Fargo", "NHS");
//   - a place when the whole run is a known country, region or city ("New York"), or ends in a word such as
//     "River" ("Margaret River");
//   - a person after a title ("Dr. Okafor"), when it starts with a known given name or ends with a known
//     family name ("Anna Berg", "Smith"), when it starts with a family name ("Nguyễn Văn An"), or when
//     words around it make it one ("a note from Oluwaseun Bakare", "Georgia said"); a lower-case given name
//     counts after such a word ("call john").
// A capitalised word that opens a sentence is judged by what follows: "Grace periods" and "Nice work" hold
// common words, "Bartholomew Quinn left" a name.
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

  WordSet givenNames_, surnames_, places_, organizationWords_, honorifics_, nonNames_, commonWords_;
  WordSet commonGivenNames_;  // packaged given names that are also common words ("yaw", "clement")
  std::unordered_map<std::string, bool> organizations_;  // folded name -> written in capitals only ("NHS")
  std::size_t longestPlace_ = 1;  // words in the longest place or organisation name
  std::map<std::string, WordSet, std::less<>> functionWords_;
};

}  // namespace sundrelane
