#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"

namespace orvik {

// What the practice mailbox reaches of the rest of the app: the user's choice of the model that plays the
// people, the Library's model and the installed local models it falls back on, and a provider of the
// local model server. The App gives one from the running app; a test gives its own. Main thread only.
class MailHost {
 public:
  virtual ~MailHost() = default;

  // The model the user chose to play the people; empty leaves the choice to the fallbacks.
  virtual std::string mailModel() const = 0;
  // The provider kind and model of Library work.
  virtual sundrelane::ProviderKind libraryKind() const = 0;
  virtual std::string libraryModel() const = 0;
  // The installed local models, in the server's order.
  virtual std::vector<std::string> localModels() const = 0;
  // A fresh provider of the local model server, without a key, for `model`; nullptr when none can be made.
  virtual std::shared_ptr<sundrelane::LLMProvider> localProvider(const std::string& model) const = 0;
};

}  // namespace orvik
