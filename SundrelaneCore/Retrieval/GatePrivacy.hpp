#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Guard/PrivacyGate.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace sundrelane {

// The outbound privacy of Library routing, proposing and revision, served by the privacy gate built from
// the current hide list. `hideListReadable` is false when the hide list could not be read; the gate's
// detector then holds an empty list, and nothing may go to a cloud provider anyway.
//
// Thread rule: immutable after construction; any thread, several at once.
class GatePrivacy final : public OutboundPrivacy {
 public:
  GatePrivacy(PrivacyGate gate, bool hideListReadable) : gate_(std::move(gate)), readable_(hideListReadable) {}

  bool hideListReadable() const override { return readable_; }

  // The gate's masking; `restore` keeps its own copy of the tag mapping, so it outlives this object.
  Masked redact(const std::vector<ChatMessage>& messages) const override;

  // One detector scan of `text`.
  std::vector<PIIFinding> findings(std::string_view text) const override { return gate_.detector.scan(text); }

 private:
  PrivacyGate gate_;
  bool readable_;
};

}  // namespace sundrelane
