#include "Base/BackgroundJob.hpp"

#include <typeinfo>

namespace orvik {

namespace {

// Whether `error`'s own type is declared in our namespaces. Our error classes share no base class, and
// their what() is the user sentence; the standard library's and other libraries' are not.
bool declaredByUs(const std::exception& error) {
  // The Itanium C++ ABI (g++ and clang on Linux) names a type in a namespace "N<length><name>...".
  const std::string_view name = typeid(error).name();
  return name.starts_with("N10sundrelane") || name.starts_with("N5orvik");
}

}  // namespace

JobError::JobError(std::exception_ptr thrown) : thrown_(std::move(thrown)), sentence_(unexpectedFailureSentence) {
  try {
    std::rethrow_exception(thrown_);
  } catch (const std::exception& error) {
    ours_ = declaredByUs(error);
    if (ours_) sentence_ = error.what();
  } catch (...) {
    // Not even a std::exception: the generic sentence stands.
  }
}

std::string JobError::sentenceOr(std::string_view fallback) const {
  return ours_ ? sentence_ : std::string(fallback);
}

}  // namespace orvik
