#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Guard/EntityFinder.hpp"

namespace sundrelane {

// Finds names of people, places and organisations by rules over runs of capitalised words and word lists
// (given names, family names, countries and large cities, organisation words, titles).
//
// A run is capitalised words joined by single spaces (an initial's full stop, "&" and particles such as
// "of", "van" or "de" may stand inside); a run's first word is dropped when it merely starts a sentence and
// is no known name. A run is:
//   - an organisation when it holds an organisation word ("Acme Corp", "University of Oslo", "Transport for
//     Wales", "St Mary's Hospital", with an abbreviation beside it: "PKO Bank Polski"), is followed by a legal
//     form ("Vitale S.p.A.", "Dubois et Fils"), or the whole run is a well-known organisation ("Deloitte",
//     "Wells Fargo", "NHS"); an unknown abbreviation of three to six capitals is one in a sentence that names
//     a person or a place ("Karin from SEB"), unless it is a common one ("PDF", "VAT"); a well-known
//     organisation (also one whose name is a common word), an unknown abbreviation or an unknown run of words
//     that no person's name starts or ends is one before a verb that tells what a firm did ("Oracle sent an
//     audit letter", "SAS lost my suitcase", "Harbourside Lettings charged a fee"), a place before a team's
//     ("Tottenham lost again"); names joined by "&" before a word that is no given name are a firm's ("Ernst &
//     Young"); a run that ends in a word of its trade ("Northgate Plumbing", "Oakwood High", "Bristol Water") or
//     joins a coined word to a common one before a firm's verb ("Brightwell Analytics sent the contract") is
//     one, and so is whatever follows "works at", "studied at", "bank with" or "ordered from";
//   - a place when the whole run is a known country, region or city ("New York"), or ends in a word such as
//     "River" ("Margaret River");
//   - a person after a title ("Dr. Okafor"), when it starts with a known given name or ends with a known
//     family name ("Anna Berg", "Smith"), when it starts with a family name ("Nguyễn Văn An"), or when
//     words around it make it one ("a note from Oluwaseun Bakare", "Georgia said", "Femi asked"), when it is
//     initials before a name ("T. S. Eliot"), or when it signs a message (a line after "Thanks," or "— Kit");
//     a lower-case given name counts after such a word ("call john", "call sarah jones").
// A capitalised word that opens a sentence is judged by what follows: "Grace periods" and "Nice work" hold
// common words, "Bartholomew Quinn left" a name.
// One name after an article or a possessive ("a Cooper mini"), after an animal or a storm ("my cat Luna",
// "Hurricane Milton") or before a device's noun or an eponym's ("Jenkins pipeline", "Parkinson's disease")
// names no one; nor does a lone name in a compound with the common word that opens its sentence ("Bloody Mary
// for brunch"), one that more often names a thing where nothing around it says otherwise ("Venus is bright",
// "Bordeaux goes well with beef"), or a brand named like a person before what it makes ("Nike trainers are").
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

  // The lists of the lexicon that hold a folded word or name (bits of NameFinder.cpp's list enumeration).
  uint16_t listsOf(std::string_view key) const;

  // Where the legal form of a company's name ends that follows the name's last word, which ends at `at` in
  // `text` (" S.p.A.", " et Fils", ", Inc."); 0 when none follows.
  int32_t legalFormAt(const icu::UnicodeString& text, int32_t at) const;

  WordSet givenNames_, surnames_, places_, organizationWords_, honorifics_, nonNames_, commonWords_, acronyms_;
  // Folded names of fiction and of products ("harry potter", "mordor", "caesar salad"), words joined by single
  // spaces: no person's or place's, however they look.
  WordSet fiction_;
  // Given names and places that more often name a well-known thing ("Venus", "Kelvin", "Bordeaux"): one alone is
  // someone or somewhere only where the words around it say so ("Hugo said", "moved to Bordeaux").
  WordSet thingNames_;
  // Well-known organisations whose one-word name is also a common word ("Shell", "Boots"): found only where
  // words around them make them one ("works at Shell").
  WordSet commonWordOrganizations_;
  // Legal forms by their first character, longest first.
  std::unordered_map<char16_t, std::vector<icu::UnicodeString>> legalForms_;
  WordSet commonGivenNames_;  // packaged given names that are also common words ("yaw", "clement")
  std::unordered_map<std::string, bool> organizations_;  // folded name -> written in capitals only ("NHS")
  std::size_t longestPlace_ = 1;  // words in the longest place or organisation name
  WordSet namePrefixes_;          // the first words of the places and organisations of several words
  std::map<std::string, WordSet, std::less<>> functionWords_;
  // Every folded word and name of the lists above with the lists that hold it, for one look-up per word, in one
  // open-addressed table: a look-up reads a slot and its key, where a map of nodes reads three places in memory
  // (most of the table is out of the cache, so those reads are most of a look-up's time).
  class Lexicon {
   public:
    Lexicon() = default;
    explicit Lexicon(const std::unordered_map<std::string, uint16_t>& entries);
    uint16_t listsOf(std::string_view key) const;

   private:
    struct Slot {
      uint32_t check = 0;                // the key's hash bits above those that pick the slot
      uint32_t offset = 0;               // where the key starts in keys_
      uint32_t length = UINT32_MAX;      // the key's length; UINT32_MAX for an empty slot
      uint16_t lists = 0;
    };
    std::vector<Slot> slots_;
    std::string keys_;
    std::size_t mask_ = 0;
  };
  Lexicon lexicon_;
};

}  // namespace sundrelane
