#pragma once

#include <exception>
#include <utility>
#include <vector>

#include "Guard/PIIFinding.hpp"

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
  // The findings of every message that would have gone out, in message order.
  static KBUpdateError personalDataFound(std::vector<PIIFinding> findings) {
    KBUpdateError error(Case::personalDataFound);
    error.findings_ = std::move(findings);
    return error;
  }

  Case kind() const noexcept { return kind_; }
  // The details found, for `personalDataFound`; empty for the other cases.
  const std::vector<PIIFinding>& findings() const noexcept { return findings_; }

  const char* what() const noexcept override;

  bool operator==(const KBUpdateError& other) const noexcept {
    return kind_ == other.kind_ && findings_ == other.findings_;
  }

 private:
  Case kind_;
  std::vector<PIIFinding> findings_;
};

}  // namespace sundrelane
