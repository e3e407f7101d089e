// The section store's side of reviewed saves: the journal written before a save's first page, and what
// becomes of a save that a crash cut short.
#include <exception>
#include <new>

#include "Library/FolderHandle.hpp"
#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/PageHistory.hpp"
#include "Library/SafeFileWrite.hpp"

namespace sundrelane {

namespace {

constexpr std::string_view kJournalFolder = ".sundrelane";  // the section's hidden folder
constexpr std::string_view kJournalName = "save-journal";

}  // namespace

// Stamps the start time under the lock, then replaces whatever journal is there, so the folder
// holds one journal at a time. It creates the hidden folder when needed. Errors reach the caller,
// unlike in markSaveEnded and endSave, so a save whose journal could not be written can stop
// before touching a page.
void KnowledgeBase::beginSave(SaveJournal journal) {
  const std::lock_guard lock(mutex_);
  journal.started = clock_();
  const std::string text = journal.encoded();
  FolderHandle::open(root_, {std::string(kJournalFolder)}, /*create=*/true).replaceFile(kJournalName, text);
}

// True only when the journal on disk belongs to `save` and was rewritten with its ended flag set.
// A missing folder or journal, text that does not decode and a failed write all give false.
bool KnowledgeBase::markSaveEnded(const Uuid& save) noexcept {
  const std::lock_guard lock(mutex_);
  try {
    const FolderHandle store = FolderHandle::open(root_, {std::string(kJournalFolder)}, /*create=*/false);
    const std::optional<std::string> text = store.readFile(kJournalName);
    if (!text) return false;
    SaveJournal journal = SaveJournal::decoded(*text);
    // Keeps a late call for one save from marking the journal of another that has since replaced
    // it.
    if (journal.save != save) return false;
    journal.ended = true;
    store.replaceFile(kJournalName, journal.encoded());
    return true;
  } catch (...) {
    return false;
  }
}

void KnowledgeBase::endSave(const Uuid& save) noexcept {
  const std::lock_guard lock(mutex_);
  try {
    const FolderHandle store = FolderHandle::open(root_, {std::string(kJournalFolder)}, /*create=*/false);
    const std::optional<std::string> text = store.readFile(kJournalName);
    // Another save's journal is left alone, since removing it would lose the only record of that
    // save's pages.
    if (!text || SaveJournal::decoded(*text).save != save) return;
    store.removeFile(kJournalName);
    store.sync();
  } catch (...) {
    // Left for the next opening, which finds the save's pages written.
  }
}

// Returns the journal whether or not it is marked ended; the caller reads the flag. One that
// cannot be read or decoded counts as none, but running out of memory is rethrown so that it is
// not mistaken for a missing journal.
std::optional<SaveJournal> KnowledgeBase::interruptedSave() const {
  const std::lock_guard lock(mutex_);
  try {
    const std::optional<std::string> text = readContained({std::string(kJournalFolder), std::string(kJournalName)});
    if (!text) return std::nullopt;
    return SaveJournal::decoded(*text);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return std::nullopt;
  }
}

// Stops at the first page that no longer matches; a journal without entries gives true.
bool KnowledgeBase::holdsSave(const SaveJournal& journal) const {
  const std::lock_guard lock(mutex_);
  for (const SaveJournal::Entry& entry : journal.entries)
    if (!holdsFingerprint(entry.pageID, entry.after)) return false;
  return true;
}

// Takes no lock itself: holdsSave and settleSave call it with the mutex held. A KBError from the
// location check or the read counts as no match.
bool KnowledgeBase::holdsFingerprint(const PageID& id, std::string_view fingerprint) const {
  try {
    requireValidLocation(id);
    return SaveJournal::fingerprint(readPage(id)) == fingerprint;
  } catch (const KBError&) {
    return false;
  }
}

std::optional<PageVersion> KnowledgeBase::versionWithFingerprint(const PageID& id, std::string_view fingerprint) const {
  try {
    const std::optional<PageHistory> history = openHistory(id, /*create=*/false);
    if (!history) return std::nullopt;
    const std::vector<PageHistory::StoredVersion> stored = history->storedVersions();
    // Walks the stored list from its end, so when several versions have the same fingerprint the
    // last one listed is chosen.
    for (auto version = stored.rbegin(); version != stored.rend(); ++version) {
      const std::optional<std::string> text = history->text(version->stamp, stored);
      // The stored text is parsed into a page first, so that its fingerprint is comparable with
      // one taken from readPage.
      if (text && SaveJournal::fingerprint(pageOfText(*text, id)) == fingerprint)
        return PageVersion{version->stamp, PageHistory::dateOf(version->stamp).value_or(Date::min())};
    }
  } catch (const KBError&) {
  } catch (const SafeFileWriteError&) {
  }
  return std::nullopt;
}

// With `keep`, no page is written and the outcome lists what the save wrote; otherwise each page
// is returned to its earlier state. For example, with one page created, one changed and one edited
// again since, putting back removes the first, rewrites the second from its history and skips the
// third: pages is 3, putBack is 2.
InterruptedSave KnowledgeBase::settleSave(const SaveJournal& journal, bool keep) {
  const std::lock_guard lock(mutex_);
  InterruptedSave outcome;
  outcome.save = journal.save;
  outcome.pages = journal.entries.size();
  if (!keep) outcome.outcome = InterruptedSave::Outcome::putBack;
  for (const SaveJournal::Entry& entry : journal.entries) {
    // Only what this save wrote is touched; a change that left the page as it was has nothing to put back.
    if (!holdsFingerprint(entry.pageID, entry.after) || (!keep && entry.before == entry.after)) continue;
    std::optional<AppliedChange> record;
    // No earlier fingerprint means the save created the page, so undoing it is a removal. If there
    // was one but no stored version matches, the record stays empty.
    if (!entry.before) record = AppliedChange{entry.pageID, std::nullopt};
    else if (auto previous = versionWithFingerprint(entry.pageID, *entry.before))
      record = AppliedChange{entry.pageID, std::move(previous)};
    if (keep) {
      if (record) outcome.written.push_back(std::move(*record));
      continue;
    }
    try {
      // Thrown inside the try so that a missing version is handled like a failed write: it is
      // noted and the loop goes on to the next page.
      if (!record) throw KBError::versionNotFound(entry.pageID.path());
      if (record->previous) writePage(readStoredVersion(*record->previous, entry.pageID), entry.pageID);
      else removePage(entry.pageID);
      ++outcome.putBack;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      // Only the first failure's message is kept. The page still holds the save's text, so it is
      // listed as written when its record is known.
      if (!outcome.failure) outcome.failure = error.what();
      if (record) outcome.written.push_back(std::move(*record));
    }
  }
  try {
    // The journal goes last. After a crash in the loop it is still there, and a second run skips
    // pages already put back, because they no longer match their `after` fingerprint.
    const FolderHandle store = FolderHandle::open(root_, {std::string(kJournalFolder)}, /*create=*/false);
    store.removeFile(kJournalName);
    store.sync();
  } catch (const SafeFileWriteError&) {
    // Tried again at the next opening, which finds nothing more to do.
  }
  return outcome;
}

}  // namespace sundrelane
