#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// What one reviewed save is about to write into one section, kept in the section's hidden folder from
// before the save's first page is written (in any of its sections) until it has ended
// (KnowledgeBase::beginSave, endSave). A save cut short (the program killed, the power gone) leaves its
// journals behind, and the next opening of its sections finishes it or puts back what it wrote
// (KBUpdateEngine::settleInterruptedSaves). It holds fingerprints, never page text, so no section's text
// lands in another section's folder. A value: pure functions only, any thread.
struct SaveJournal {
  struct Entry {
    PageID pageID;
    // The fingerprint of the page as the review saw it; nothing when the save makes the page.
    std::optional<std::string> before;
    // The fingerprint of the page as the save writes it.
    std::string after;

    bool operator==(const Entry&) const = default;
  };

  Uuid save;                   // the same in every section one save writes
  std::vector<Uuid> sections;  // every section the save writes, in the order written
  Date started{};              // set by the section when the journal is written
  std::vector<Entry> entries;  // this section's pages, in the order written
  // Set only in the journal of the save's first section, once every page has been written or put back:
  // from then on the save has ended in all its sections, and a journal of it still found anywhere is
  // only left over from taking them away (KnowledgeBase::markSaveEnded).
  bool ended = false;

  // The entry of a page the save changes from `before` (nothing for a new page) to `after`, both as the
  // update engine holds them (`after` is taken as it reads back once written).
  static Entry entry(const PageID& id, const std::optional<Page>& before, const Page& after);

  // The page's title, tags and body as 64 hexadecimal digits of SHA-256: two pages get the same
  // fingerprint exactly when those three are equal, bodies compared as Unicode text (canonically
  // equivalent forms are equal). Dates do not count.
  static std::string fingerprint(const Page& page);

  // The journal as a JSON document, and back. `decoded` throws JsonError for a text that is not such a
  // document (a location in it is not checked here: the section checks every location it uses).
  std::string encoded() const;
  static SaveJournal decoded(std::string_view text);

  bool operator==(const SaveJournal&) const = default;
};

}  // namespace sundrelane
