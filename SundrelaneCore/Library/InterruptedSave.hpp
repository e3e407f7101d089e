#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Library/AppliedChange.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// What became of a save that had been cut short, in one of its sections (KnowledgeBase::settleSave). A
// value.
struct InterruptedSave {
  enum class Outcome {
    finished,  // every page of the save holds what the save wrote
    putBack,   // the pages the save had written hold their earlier text again, as far as they could
  };

  Uuid save;  // the save's identity, the same in every section it wrote
  Outcome outcome = Outcome::finished;
  // How many pages the save writes in this section.
  std::size_t pages = 0;
  // The undo record of the save's pages that hold its text, in the save's order: when finished, all of
  // them but one whose earlier text is no longer in its history; when put back, those that could not be
  // put back.
  std::vector<AppliedChange> written;
  // When put back: how many pages were put back.
  std::size_t putBack = 0;
  // When put back: the sentence of what kept a page from being put back.
  std::optional<std::string> failure;

  bool operator==(const InterruptedSave&) const = default;
};

}  // namespace sundrelane
