#include <exception>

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

}  // namespace sundrelane
