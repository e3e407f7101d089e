#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/PIIFinding.hpp"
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
  // The personal details `text` holds, in order of position.
  virtual std::vector<PIIFinding> findings(std::string_view text) const = 0;

  // The findings of every message's content, in message order.
  std::vector<PIIFinding> findingsIn(const std::vector<ChatMessage>& messages) const {
    std::vector<PIIFinding> all;
    for (const ChatMessage& message : messages) {
      std::vector<PIIFinding> found = findings(message.content);
      all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return all;
  }

 protected:
  OutboundPrivacy() = default;
  OutboundPrivacy(const OutboundPrivacy&) = default;
  OutboundPrivacy& operator=(const OutboundPrivacy&) = default;
};

}  // namespace sundrelane
