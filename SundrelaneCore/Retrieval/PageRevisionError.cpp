/*
 * Maps each kind of failed page revision to a fixed sentence; these are literals, so the returned
 * pointer outlives the error.
 */
#include "Retrieval/PageRevisionError.hpp"

namespace sundrelane {

const char* PageRevisionError::what() const noexcept {
  switch (kind_) {
    case Case::emptyInstruction: return "Say what you would like changed.";
    case Case::noUsableResponse: return "The model’s answer could not be used. Try saying it a different way.";
    case Case::tooLong: return "The revised page came out too long to save. Ask for something shorter.";
  }
  // Reached only when kind_ holds none of the listed enumerators.
  return "The page could not be revised.";
}

}  // namespace sundrelane
