#include <algorithm>
#include <exception>
#include <new>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/PartialSaveError.hpp"

namespace sundrelane {

namespace {

std::string sentenceOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "The save failed.";
  }
}

// Takes back this save's writes, each on its own so that one that cannot be put back does not keep the
// others from it; then reports `failure`, or PartialSaveError with the pages that stayed written.
[[noreturn]] void putBack(KnowledgeBase& kb, const std::vector<AppliedChange>& applied, std::exception_ptr failure) {
  std::vector<AppliedChange> stillWritten;
  for (const AppliedChange& change : applied) {
    try {
      kb.undo({change});
    } catch (...) {
      stillWritten.push_back(change);
    }
  }
  if (stillWritten.empty()) std::rethrow_exception(failure);
  throw PartialSaveError(std::move(stillWritten), sentenceOf(failure));
}

}  // namespace

std::vector<AppliedChange> KBUpdateEngine::apply(const KBUpdateProposal& proposal, const std::set<PageID>& accepting,
                                                 KnowledgeBase& kb) {
  std::vector<const PageChange*> accepted;
  for (const PageChange& change : proposal.changes)
    if (accepting.contains(change.pageID)) accepted.push_back(&change);
  if (accepted.empty()) return {};

  for (const PageChange* change : accepted)
    if (!kb.isUnchanged(change->pageID, change->before)) throw KBError::changedSinceReview(change->pageID.path());

  std::vector<AppliedChange> applied;
  for (const PageChange* change : accepted) {
    try {
      applied.push_back({change->pageID, kb.writeIfUnchanged(change->after, change->pageID, change->before)});
    } catch (...) {
      putBack(kb, applied, std::current_exception());
    }
  }
  return applied;
}

KBUpdateEngine::SaveResult KBUpdateEngine::applyAll(const std::vector<SectionSave>& sections) {
  SaveResult result;
  std::vector<std::pair<const SectionSave*, SaveJournal>> journals;
  const Uuid save = Uuid::random();
  std::vector<Uuid> written;
  for (const SectionSave& section : sections) {
    SaveJournal journal{save, {}, {}, {}};
    for (const PageChange& change : section.proposal.changes)
      if (section.accepting.contains(change.pageID))
        journal.entries.push_back(SaveJournal::entry(change.pageID, change.before, change.after));
    if (journal.entries.empty()) continue;
    written.push_back(section.section);
    journals.emplace_back(&section, std::move(journal));
  }

  std::vector<const SectionSave*> begun;
  // The first section's journal is marked ended before any journal goes, so a kill while they go leaves
  // a save that has plainly ended rather than one whose Undo covers only the sections still journaled.
  // That journal goes last, as the others are known for leftovers only while it is there; when it
  // cannot be marked, all stay for the next opening.
  const auto endAll = [&] {
    if (begun.empty() || !begun.front()->kb->markSaveEnded(save)) return;
    for (auto section = begun.rbegin(); section != begun.rend(); ++section) (*section)->kb->endSave(save);
  };
  try {
    for (auto& [section, journal] : journals) {
      journal.sections = written;
      begun.push_back(section);
      section->kb->beginSave(std::move(journal));
    }
  } catch (const std::bad_alloc&) {
    throw;  // the journals stay: the next opening deals with what this save left
  } catch (...) {
    result.failure = std::current_exception();
    endAll();
    return result;
  }

  for (const SectionSave& section : sections) {
    try {
      result.written.emplace_back(section.section, apply(section.proposal, section.accepting, *section.kb));
    } catch (const PartialSaveError& partial) {
      result.written.emplace_back(section.section, partial.stillWritten());
      result.failure = std::current_exception();
      break;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      result.failure = std::current_exception();
      break;
    }
  }
  endAll();
  return result;
}

std::vector<std::pair<Uuid, InterruptedSave>> KBUpdateEngine::settleInterruptedSaves(
    const std::vector<std::pair<Uuid, std::shared_ptr<KnowledgeBase>>>& sections, const std::set<Uuid>& unavailable) {
  struct Found {
    Uuid section;
    KnowledgeBase* kb;
    SaveJournal journal;
  };
  std::vector<Found> found;
  for (const auto& [id, kb] : sections)
    if (std::optional<SaveJournal> journal = kb->interruptedSave()) found.push_back({id, kb.get(), std::move(*journal)});

  std::vector<std::pair<Uuid, InterruptedSave>> settled;
  std::set<Uuid> seen;
  for (const Found& first : found) {
    const Uuid& save = first.journal.save;
    if (!seen.insert(save).second) continue;
    // Its pages in a section that is away may be written: it waits for that section, journals kept.
    if (std::any_of(first.journal.sections.begin(), first.journal.sections.end(),
                    [&](const Uuid& section) { return unavailable.contains(section); }))
      continue;
    // Ended in all its sections: what is left are journals a kill kept from going, the first section's
    // last, as the save itself takes them away.
    const auto marked = std::find_if(found.begin(), found.end(), [&](const Found& part) {
      return part.journal.save == save && part.journal.ended && part.section == part.journal.sections.front();
    });
    if (marked != found.end()) {
      for (const Found& part : found)
        if (part.journal.save == save && &part != &*marked) part.kb->endSave(save);
      marked->kb->endSave(save);
      continue;
    }
    // Whole where its journals are: it was cut short only while those journals were being removed.
    bool whole = true;
    for (const Found& part : found)
      if (part.journal.save == save) whole = whole && part.kb->holdsSave(part.journal);
    for (const Found& part : found)
      if (part.journal.save == save) settled.emplace_back(part.section, part.kb->settleSave(part.journal, whole));
  }
  return settled;
}

}  // namespace sundrelane
