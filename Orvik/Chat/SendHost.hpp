#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Base/Chats.hpp"
#include "Base/ModelSource.hpp"
#include "Guard/HideList.hpp"
#include "Guard/LedgerEntry.hpp"
#include "Platform/Uuid.hpp"
#include "Retrieval/RetrievalSource.hpp"
#include "Retrieval/WikiCommand.hpp"

namespace orvik {

// What the send pipeline reaches of the rest of the app: the open chat and the chats, the models, the
// locks, the agent, the Library's commands and search sources, the hide list and the send ledger, and the
// voice conversation. The App gives one from the running app; a test gives its own. Main thread only.
class SendHost {
 public:
  SendHost() = default;
  SendHost(const SendHost&) = delete;
  SendHost& operator=(const SendHost&) = delete;
  virtual ~SendHost() = default;

  // The open chat, and the chats with their save queue.
  virtual std::optional<sundrelane::Uuid> selectedID() const = 0;
  virtual Chats& chats() const = 0;
  // The chat's models.
  virtual ModelSource& models() const = 0;
  // Seals chat `id` when it is locked and no longer open.
  virtual void lockWhenLeft(const sundrelane::Uuid& id) = 0;

  // Shows the agent sheet for `goal`.
  virtual void openAgent(const std::string& goal) = 0;
  // Whether a typed Library command may run now (the Library takes commands and no job of it runs), and the
  // names of its sections; running one answers whether it was taken.
  virtual bool takesLibraryCommands() const = 0;
  virtual std::vector<std::string> sectionNames() const = 0;
  virtual bool runLibraryCommand(const sundrelane::WikiCommand& command, const std::string& message) = 0;
  // One search source per open Library section.
  virtual std::vector<sundrelane::RetrievalSource> librarySources() = 0;

  // The hide list, whether it could not be read (then nothing may go to a cloud model), and saving it.
  virtual const sundrelane::HideList& hideList() const = 0;
  virtual bool hideListFailed() const = 0;
  virtual void saveHideList(sundrelane::HideList list) = 0;
  // Counts a review's answer in the send ledger, in the background.
  virtual void recordSend(sundrelane::LedgerEntry entry) = 0;

  // The voice conversation: the answer as it grows, and the stored answer.
  virtual void answerGrew(const std::string& answer) = 0;
  virtual void answerStored(const std::string& answer) = 0;
};

}  // namespace orvik
