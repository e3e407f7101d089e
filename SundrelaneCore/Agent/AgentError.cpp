/*
 * Gives each run error its fixed sentence for the user, and puts a tool error's sentence together
 * once, when it is made.
 */
#include "Agent/AgentError.hpp"

#include "Sending/SendRules.hpp"

namespace sundrelane {

const char* AgentError::what() const noexcept {
  switch (kind_) {
    case Case::privateChatNeedsLocalModel:
      return "This chat is Private, so an agent run needs a local model. Choose one in the header.";
    case Case::noUsableResponse:
      return "The model's answer couldn't be understood. Try again, or choose a more capable model.";
    case Case::hideListUnreadable: return SendRules::hideListUnreadableSentence.data();
  }
  return "";
}

// `text` is moved from first, so the sentence is built from `text_`, declared and so initialized
// before it.
AgentToolError::AgentToolError(Case kind, std::string text)
    : kind_(kind), text_(std::move(text)), sentence_(kind == Case::notFound ? "Not found: " + text_ : text_) {}

}  // namespace sundrelane
