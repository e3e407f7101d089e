#pragma once

#include <exception>
#include <string>
#include <vector>

#include "Library/AppliedChange.hpp"

namespace sundrelane {

// A save of reviewed Library changes that failed partway and could not put every page back: the pages
// in `stillWritten` keep their new text (their earlier text is in the page history), and the caller keeps
// them so that Undo can still take them back. `what()` names them and the failure that stopped the save.
class PartialSaveError : public std::exception {
 public:
  PartialSaveError(std::vector<AppliedChange> stillWritten, std::string cause);

  const std::vector<AppliedChange>& stillWritten() const noexcept { return stillWritten_; }
  // The sentence of the failure that stopped the save.
  const std::string& cause() const noexcept { return cause_; }

  const char* what() const noexcept override { return sentence_.c_str(); }

 private:
  std::vector<AppliedChange> stillWritten_;
  std::string cause_;
  std::string sentence_;
};

}  // namespace sundrelane
