/*
 * Gives each error kind a fixed technical text; the texts are string literals, so the returned
 * pointer stays valid after the exception is gone.
 */
#include "Retrieval/KBUpdateError.hpp"

namespace sundrelane {

const char* KBUpdateError::what() const noexcept {
  switch (kind_) {
    case Case::personalDataFound: return "personal data found in a request to a cloud model";
    case Case::sensitiveConversationRequiresLocalModel: return "a Private conversation needs a local model";
    case Case::noUsableResponse: return "the model's answer held no usable JSON";
    case Case::hideListUnreadable: return "the hide list could not be read, so nothing goes to a cloud model";
  }
  // Reached only when `kind_` matches none of the cases above.
  return "Library update error";
}

}  // namespace sundrelane
