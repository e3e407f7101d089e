/*
 * Builds the sentence of an error once, at construction, so that what() only hands out a stored
 * string and cannot fail.
 */
#include "Library/KBError.hpp"

#include <utility>

namespace sundrelane {
namespace {

std::string sentenceFor(KBError::Case kind, const std::string& payload) {
  using Case = KBError::Case;
  switch (kind) {
    case Case::invalidPageID:
      return "“" + payload + "” is not a valid page location.";
    case Case::pageNotFound:
      return "The page “" + payload + "” was not found.";
    case Case::versionNotFound:
      return "That earlier version of “" + payload + "” was not found.";
    case Case::changedSinceReview:
      return "“" + payload +
             "” changed on disk after you reviewed it, so nothing was saved. Save again to review the new version.";
  }
  return {};
}

}  // namespace

// Members are initialised in the order the class declares them, so kind_ and payload_ must stay
// declared before sentence_, which is made from both.
KBError::KBError(Case kind, std::string payload)
    : kind_(kind), payload_(std::move(payload)), sentence_(sentenceFor(kind_, payload_)) {}

}  // namespace sundrelane
