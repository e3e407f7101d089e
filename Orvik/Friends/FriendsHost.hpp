#pragma once

#include <memory>
#include <string>

#include "Models/LLMProvider.hpp"

namespace orvik {

// What the practice friends reach of the rest of the app: the local model that plays them (the one the
// practice mailbox's people are played by) and a provider of the local model server. The App gives one
// from the running app; a test gives its own. Main thread only.
class FriendsHost {
 public:
  virtual ~FriendsHost() = default;

  // The local model that plays the friends; empty when there is none.
  virtual std::string replyModel() const = 0;
  // A fresh provider of the local model server, without a key, for `model`; nullptr when none can be made.
  virtual std::shared_ptr<sundrelane::LLMProvider> localProvider(const std::string& model) const = 0;
};

}  // namespace orvik
