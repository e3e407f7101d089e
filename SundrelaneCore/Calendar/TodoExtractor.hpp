#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar/TodoItem.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane {

// Has a model list the action items of a conversation, each with the person who will do it when one is
// named, as proposals for the user to review. The conversation and the open to-dos go in fenced as outside
// text; for a cloud model personal details are masked and put back into texts and names. A value made for
// one call; `proposeItems` blocks on the model, so call it off the UI thread. Any thread.
struct TodoExtractor {
  // One proposed to-do: `text` trimmed, not empty, at most 300 characters; `assignee` trimmed, not empty,
  // at most 60 characters, absent for the user.
  struct Proposed {
    std::string text;
    std::optional<std::string> assignee;

    bool operator==(const Proposed&) const = default;
  };

  static constexpr std::size_t maxProposals = 20;
  static constexpr std::size_t maxListed = 40;  // open to-dos named in the prompt
  static constexpr std::size_t maxTextCharacters = 300;
  static constexpr std::size_t maxAssigneeCharacters = 60;

  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  PrivacyGate privacy;
  std::optional<std::string> reasoningEffort;  // passed on unchanged

  // The proposals in the model's order, at most 20, none of them already in `existing` (done ones
  // included) or repeated, compared in lower case.
  // Throws KBUpdateError: sensitiveConversationRequiresLocalModel (a Private chat and a cloud provider;
  // nothing is sent), noUsableResponse (no JSON object, or one that is not {"todos":[...]} with text and
  // "who" texts); and, unchanged, what the provider's verifyPrivate and complete throw.
  std::vector<Proposed> proposeItems(const Conversation& conversation, const std::vector<TodoItem>& existing,
                                     std::stop_token stop = {}) const;
  // The same, texts only.
  std::vector<std::string> propose(const Conversation& conversation, const std::vector<TodoItem>& existing,
                                   std::stop_token stop = {}) const;

  // The request's system and user messages under `marker`, before any masking. The open to-dos of
  // `existing` (the first 40, joined by " | ") go in the user message, fenced like the conversation.
  static std::vector<ChatMessage> prompt(const Conversation& conversation, const std::vector<TodoItem>& existing,
                                         std::string_view marker);

  // The proposals of the cut JSON answer `json`, texts and names passed through `restore` first; nothing
  // when it does not have the answer's shape.
  static std::optional<std::vector<Proposed>> read(std::string_view json, const std::vector<TodoItem>& existing,
                                                   const std::function<std::string(std::string_view)>& restore);
};

}  // namespace sundrelane
