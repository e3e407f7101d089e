#pragma once

#include <QCoroTask>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace orvik {

// What the Library's jobs (saving a chat, typed Library commands, revising a page) reach of the rest of the
// app: the chats, the model providers with their API keys, the outbound privacy check and the composer.
// The running app implements it on its model; a test gives its own. Main thread only.
class LibraryHost {
 public:
  virtual ~LibraryHost() = default;

  // A provider and the one model a piece of work goes to: no provider for a cloud kind without its key,
  // an empty model when none is chosen.
  struct ModelChoice {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
  };

  // -- The chats --

  // The chat the user has open, or nullptr; and its id.
  virtual const sundrelane::Conversation* selectedChat() const = 0;
  virtual std::optional<sundrelane::Uuid> selectedChatID() const = 0;
  // The loaded chat `id` as it is now, or none.
  virtual std::optional<sundrelane::Conversation> chat(const sundrelane::Uuid& id) const = 0;
  // Whether chat `id`'s reply is streaming.
  virtual bool isStreaming(const sundrelane::Uuid& id) const = 0;
  // Whether the feed reader is shown, where Save saves its article.
  virtual bool onFeedReader() const = 0;
  // Applies `edit` to the selected chat and saves it; nothing without one.
  virtual void editSelectedChat(const std::function<void(sundrelane::Conversation&)>& edit) = 0;
  // Hands `typed` back to the composer with `sentence` on the error line; or only hands it back.
  virtual void giveBack(const std::string& typed, std::string sentence) = 0;
  virtual void restoreDraft(const std::string& typed) = 0;
  // Has the local `provider` digest the long documents of chat `id` within `budget` before a local job,
  // saying each step through `progress`; throws what the digest threw.
  virtual QCoro::Task<> digestDocuments(sundrelane::Uuid id, std::shared_ptr<sundrelane::LLMProvider> provider,
                                        std::string model, std::size_t budget,
                                        std::function<void(const std::string&)> progress, std::stop_token stop) = 0;

  // -- Models and privacy --

  // The provider of `kind` with its API key, for the model `model` names once the key was read.
  virtual QCoro::Task<ModelChoice> provider(sundrelane::ProviderKind kind, std::function<std::string()> model) = 0;
  // The models the local server has installed, in its order.
  virtual std::vector<std::string> localModels() const = 0;
  // Whether pages may be matched by an embedder on this computer.
  virtual bool onDeviceEmbeddings() const = 0;
  // Whether the hide list could not be read, so nothing may go to a cloud model.
  virtual bool hideListFailed() const = 0;
  // What may leave this computer in Library work.
  virtual std::shared_ptr<const sundrelane::OutboundPrivacy> libraryPrivacy() const = 0;

  // -- The desktop --

  // The home folder, and so the user folders, that a section's folder may never be.
  virtual std::filesystem::path homeFolder() const = 0;
};

}  // namespace orvik
