#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/OutboundPrivacy.hpp"
#include "Retrieval/PIIPolicy.hpp"
#include "Retrieval/RouteResult.hpp"
#include "Retrieval/WikiScope.hpp"

namespace sundrelane {

// Asks a model which Library sections a conversation belongs in. A value made for one call; any thread;
// `route` blocks on the model.
struct WikiRouter {
  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  std::shared_ptr<const OutboundPrivacy> privacy;  // masking and detection before a cloud call
  PIIPolicy piiPolicy = PIIPolicy::redact;
  std::optional<std::string> reasoningEffort;
  bool insistOnChoosing = true;  // the user pressed Save: an answer choosing nothing falls back to all

  // With at most one section, that section (or none) at once, nothing asked. Otherwise the sections the
  // model chose, in the order of `wikis`; every section with `usedFallback` when its answer cannot be
  // used (or, insisting, names no offered section).
  // Throws KBUpdateError: sensitiveConversationRequiresLocalModel (a Private conversation and a cloud
  // provider), hideListUnreadable (a cloud provider while the hide list could not be read),
  // personalDataFound (policy `block` found details); nothing sent then. The provider's privacy check and
  // call errors pass unchanged.
  RouteResult route(const Conversation& conversation, const std::vector<WikiScope>& wikis,
                    std::stop_token stop = {}) const;
};

}  // namespace sundrelane
