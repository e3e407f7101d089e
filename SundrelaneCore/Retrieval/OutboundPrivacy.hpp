#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ChatMessage.hpp"

namespace sundrelane {

// What Library routing and page revision need of the outbound privacy gate before a call to a provider
// that is not local: whether the hide list could be read, masking with its way back, and detection.
// Implementations must be safe to use from any thread.
class OutboundPrivacy {
 public:
  struct Masked {
    std::vector<ChatMessage> messages;  // the input with every personal detail replaced by its tag
    std::function<std::string(std::string_view)> restore;  // tags in a model's text back to the details
  };

  virtual ~OutboundPrivacy() = default;

  // False while the hide list could not be read: nothing may then go to a cloud provider.
  virtual bool hideListReadable() const = 0;
  // Masks `messages` (same order and roles), keeping nothing unmasked.
  virtual Masked redact(const std::vector<ChatMessage>& messages) const = 0;
  // How many personal details `text` holds.
  virtual std::size_t findingCount(std::string_view text) const = 0;

 protected:
  OutboundPrivacy() = default;
  OutboundPrivacy(const OutboundPrivacy&) = default;
  OutboundPrivacy& operator=(const OutboundPrivacy&) = default;
};

}  // namespace sundrelane
