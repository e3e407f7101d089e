#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "Guard/EntityFinder.hpp"
#include "Platform/Regex.hpp"

namespace sundrelane {

// Finds postal street addresses by shape, with word lists of street types, units, regions and cities:
//   - English: a house number, street words and a street type ("221B Baker Street", "1600 Pennsylvania Ave
//     NW"), then optionally a unit ("Apt 4B", "Suite 200", "#12"), and a city followed by a region or postcode,
//     or a known city ("Springfield, IL 62704", "London NW1 6XE");
//   - street names written as one word with a house number ("Hauptstraße 12", "Keizersgracht 123");
//   - streets led by a word such as "rue", "calle" or "via" with a house number before or after ("12 rue de
//     Rivoli", "Via Roma 5");
//   - a post-office box ("PO Box 1234");
//   - street names followed by a street word ("Karl Johans gate 22", "Bağdat Caddesi 120");
// the European forms optionally followed by a postcode and a city ("10115 Berlin"). A match then takes in
// what continues the address on its line (", Fitzroy VIC 3065", " H91 E8NW") and up to three short lines
// after it that hold a town, a postcode or a country. Every match is a `streetAddress`; the language is not
// used. Every pattern runs in time linear in the text.
class AddressFinder final : public EntityFinder {
 public:
  // The process-wide finder, its patterns compiled from the word lists on first use (safe from any thread).
  static const AddressFinder& shared();

  std::vector<EntityMatch> find(const icu::UnicodeString& text, std::string_view language) const override;
  // The same search with every shape tried at every position of the text: what `find` must give (for tests).
  std::vector<EntityMatch> findTryingEverywhere(const icu::UnicodeString& text) const;

 private:
  AddressFinder();

  // Where a shape's matches may start: it is tried only there, found from what the text holds near them.
  enum class Starts {
    numberOrUnit,         // a number, or a unit word ("Flat") that comes before the number
    beforeListedWord,     // a word up to `runsBefore` runs before one of the shape's words with whitespace and
                          // a number after it
    beforeNumber,         // a word in the run before whitespace and a number, or in the run before that;
                          // only where some run before a number has a street-name ending
    numberBeforeLeadWord, // a number up to two runs before a street-lead word ("12 bis rue")
    leadWord,             // a street-lead word ("rue", "Via") with whitespace after it
  };
  struct Shape {
    Regex regex;
    Starts starts;
    bool checkStreetEnding = false;  // group 1 must end with a street-name ending
    std::vector<icu::UnicodeString> words = {};  // for beforeListedWord
    int runsBefore = 0;                          // for beforeListedWord
  };
  // A run of characters other than whitespace: [start, end).
  struct Run {
    std::int32_t start = 0, end = 0;
  };
  // What the text holds that shapes need, found once per text.
  struct Clues {
    std::vector<Run> runs;                      // every run, in order
    std::vector<std::size_t> runsBeforeNumbers; // the runs with whitespace and a digit after them
    std::vector<std::size_t> leadWordRuns;      // the runs holding a street-lead word with whitespace after it
    std::vector<std::int32_t> leadWords;        // where those lead words stand
    std::vector<std::int32_t> numberOrUnitStarts;  // where a number or a unit word starts a word
    bool streetBeforeNumber = false;            // a run before a number ends with a street-name ending
  };
  Clues cluesOf(const icu::UnicodeString& text) const;
  bool hasStreetEnding(const std::string& folded) const;
  // Where the shape's matches may start, ascending.
  std::vector<std::int32_t> startsOf(const Shape& shape, const icu::UnicodeString& text, const Clues& clues) const;
  // The shape's matches in the text: tried only where they may start or, with `everywhere`, at every position.
  std::vector<Regex::Match> matchesOf(const Shape& shape, const Regex::Subject& subject, bool everywhere,
                                      const Clues& clues) const;
  std::vector<EntityMatch> search(const icu::UnicodeString& text, bool everywhere) const;
  // `range` with what follows the street on its line and the lines after it that continue the address.
  Text::Range extended(const icu::UnicodeString& text, Text::Range range) const;

  std::vector<Shape> patterns_;
  std::vector<std::string> suffixes_;           // folded
  std::vector<icu::UnicodeString> leads_;       // folded street-lead words
  std::array<std::vector<std::string>, 128> asciiLeads_;  // those written in ASCII alone, by first letter
  std::vector<icu::UnicodeString> units_;       // unit words ("Apt", "Flat"), as written
  std::array<bool, 128> unitInitials_{};        // their first letters, where a capital
  Regex sameLineTail_{"^$"}, nextLine_{"^$"}, leadingPostcode_{"^$"};
  std::unordered_set<std::string> places_;  // folded towns, regions and countries
};

}  // namespace sundrelane
