#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Models/LLMProvider.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace sundrelane {

// Has a model rewrite one Library page on the user's instruction. Reads and writes no file; a value
// made for one revision. Any thread; `revise` blocks on the model.
struct PageRevisor {
  // The longest revised body, in characters, that `revise` returns.
  static constexpr std::size_t maxBodyCharacters = 40000;

  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  std::shared_ptr<const OutboundPrivacy> privacy;  // masks details before a call to a cloud provider
  std::optional<std::string> reasoningEffort;

  // The complete revised body of the page `title` with `body` after `instruction`, trimmed. With
  // `isPrivate` the provider must first confirm that the model runs on this machine. Only the body stands
  // between untrusted markers; for a cloud provider the messages are masked and the answer restored.
  // Throws PageRevisionError: emptyInstruction (a blank instruction; nothing asked or sent),
  // noUsableResponse (nothing left after cleaning), tooLong (over maxBodyCharacters); KBUpdateError
  // (hideListUnreadable) for a cloud provider while the hide list could not be read, nothing sent; the
  // provider's PrivateModeError and call errors unchanged.
  std::string revise(std::string_view title, std::string_view body, std::string_view instruction, bool isPrivate,
                     std::stop_token stop = {}) const;
};

}  // namespace sundrelane
