#pragma once

#include <exception>

namespace sundrelane {

// The ways a model-driven operation (Library routing and updates, and the other operations that ask a
// model for JSON) ends without a result. It holds no sentence for the user: each caller words its own.
// `what()` is a short technical text.
class KBUpdateError : public std::exception {
 public:
  enum class Case {
    personalDataFound,                        // policy `block` found details bound for a cloud provider
    sensitiveConversationRequiresLocalModel,  // a Private conversation and a provider that is not local
    noUsableResponse,                         // the answer held no usable JSON object of the expected form
    hideListUnreadable,  // the hide list could not be read, so nothing may go to a cloud provider
  };

  explicit KBUpdateError(Case kind) noexcept : kind_(kind) {}

  static KBUpdateError sensitiveConversationRequiresLocalModel() noexcept {
    return KBUpdateError(Case::sensitiveConversationRequiresLocalModel);
  }
  static KBUpdateError noUsableResponse() noexcept { return KBUpdateError(Case::noUsableResponse); }
  static KBUpdateError hideListUnreadable() noexcept { return KBUpdateError(Case::hideListUnreadable); }
  static KBUpdateError personalDataFound() noexcept { return KBUpdateError(Case::personalDataFound); }

  Case kind() const noexcept { return kind_; }

  const char* what() const noexcept override;

  bool operator==(const KBUpdateError& other) const noexcept { return kind_ == other.kind_; }

 private:
  Case kind_;
};

}  // namespace sundrelane
