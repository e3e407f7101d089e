#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/ChatLocks.hpp"
#include "Base/Services.hpp"
#include "Guard/HideList.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Uuid.hpp"
#include "Records/TranscriptStore.hpp"
#include "Retrieval/RetrievalSource.hpp"

namespace orvik {

// What the open chats reach of the rest of the app: the conversation store, the locks, the open chat (which
// stays app-wide), the place and the composer, the dialogs, the send under way, the chat model and the
// Library's search sources. The App gives one from the running app; a test gives its own. Main thread only.
class ChatsHost {
 public:
  ChatsHost() = default;
  ChatsHost(const ChatsHost&) = delete;
  ChatsHost& operator=(const ChatsHost&) = delete;
  virtual ~ChatsHost() = default;

  // A provider and the one model a request goes to: no provider for a cloud kind without its key, an empty
  // model when none is chosen.
  struct ModelChoice {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
  };

  // The conversation store, or nullptr while there is none.
  virtual std::shared_ptr<sundrelane::TranscriptStore> store() const = 0;
  // The lock state of the chats.
  virtual ChatLocks& locks() const = 0;

  // The open chat, and opening another (or none).
  virtual std::optional<sundrelane::Uuid> selectedID() const = 0;
  virtual void select(std::optional<sundrelane::Uuid> id) = 0;
  // Shows the chats page, and puts the focus in the composer.
  virtual void showChats() = 0;
  virtual void focusComposer() = 0;
  // Whether new chats start Private.
  virtual bool newChatsPrivate() const = 0;

  // Asks for a chat's new title, starting from `current`; `answer` gets none when the user cancels. False
  // without a prompt to ask through.
  virtual bool promptTitle(const std::string& current, std::function<void(std::optional<std::string>)> answer) = 0;
  // Shows the open panel for `request`; `answer` gets the files picked. False without a panel.
  virtual bool chooseFiles(FilePanelRequest request, std::function<void(std::vector<std::filesystem::path>)> answer) = 0;

  // Whether a message is on its way to being sent, so that documents read meanwhile wait for it.
  virtual bool sendUnderWay() const = 0;
  // Whether a send is under way, chat `id`'s answer is still coming or the agent works in it, so the chat
  // stays in memory.
  virtual bool answering(const sundrelane::Uuid& id) const = 0;

  // The chat's provider kind now.
  virtual sundrelane::ProviderKind providerKind() const = 0;
  // The chat model on this computer that titles a chat, when the chat's provider is the local one and a
  // model is chosen; no provider otherwise.
  virtual ModelChoice titleModel() const = 0;
  // A fresh provider of the chat's kind with its API key, and the kind's chat model.
  virtual QCoro::Task<ModelChoice> chatModel() = 0;
  // The hide list, and whether it could not be read (then nothing may go to a cloud model).
  virtual sundrelane::HideList hideList() const = 0;
  virtual bool hideListFailed() const = 0;
  // One search source per open Library section.
  virtual std::vector<sundrelane::RetrievalSource> librarySources() = 0;
};

}  // namespace orvik
