#include "Records/SealedFile.hpp"

namespace sundrelane {
namespace {

// Read after the caller's own sentence ("Couldn’t save your hide list: ..."), so no closing period.
std::string describe(const std::exception_ptr& cause) {
  std::string text = "the file on disk can't be read, so it was kept and not replaced";
  try {
    if (cause) std::rethrow_exception(cause);
  } catch (const std::exception& error) {
    text += std::string(" (") + error.what() + ")";
  } catch (...) {
  }
  return text;
}

}  // namespace

SealedFileError::SealedFileError(Case kind, std::exception_ptr cause)
    : kind_(kind), cause_(std::move(cause)), message_(describe(cause_)) {}

}  // namespace sundrelane
