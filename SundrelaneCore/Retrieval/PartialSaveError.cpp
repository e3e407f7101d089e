/*
 * Builds the whole sentence in the constructor, so that what() only hands out a pointer and cannot
 * fail.
 */
#include "Retrieval/PartialSaveError.hpp"

namespace sundrelane {

PartialSaveError::PartialSaveError(std::vector<AppliedChange> stillWritten, std::string cause)
    : stillWritten_(std::move(stillWritten)), cause_(std::move(cause)) {
  std::string pages;
  // Reads the member, because the parameter was already moved from.
  for (const AppliedChange& change : stillWritten_) {
    if (!pages.empty()) pages += ", ";
    pages += "“" + change.pageID.path() + "”";
  }
  sentence_ = "The save stopped partway, and these pages could not be put back: " + pages +
              ". Undo takes them back. " + cause_;
}

}  // namespace sundrelane
