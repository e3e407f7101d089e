#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>

#include "Base/BackgroundJob.hpp"
#include "Navigation/LockSheetKind.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Records/TranscriptStore.hpp"

namespace orvik {

// What the chat locks reach of the rest of the app: the conversation store, the open chats and their save
// queue, the selection, the chat's send, and which lock sheet is up. The App gives one from the running
// app; a test gives its own. Main thread only.
class LocksHost {
 public:
  LocksHost() = default;
  LocksHost(const LocksHost&) = delete;
  LocksHost& operator=(const LocksHost&) = delete;
  virtual ~LocksHost() = default;

  // The conversation store, or nullptr while there is none.
  virtual std::shared_ptr<sundrelane::TranscriptStore> store() const = 0;
  // The open chat `id`, or nullptr; valid until the open chats next change.
  virtual const sundrelane::Conversation* openChat(const sundrelane::Uuid& id) const = 0;
  // Reads chat `id` into memory when it is listed but not there (Chats::loadedChat).
  virtual QCoro::Task<> readChat(sundrelane::Uuid id) = 0;
  // Puts `chat`, just opened, first among the open chats, unless it is open already.
  virtual void addOpened(sundrelane::Conversation chat) = 0;
  // Chat `id`, just sealed, leaves memory: its conversation and the reasoning kept with its answers.
  virtual void dropOpened(const sundrelane::Uuid& id) = 0;

  // Queues a write of `chat` through its save queue and gives the outcome of the write that carried it.
  virtual QCoro::Task<JobResult<void>> saveAndWait(sundrelane::Conversation chat) = 0;
  // Whether a newer write of chat `id` waits in its queue.
  virtual bool saveWaiting(const sundrelane::Uuid& id) const = 0;

  // Whether chat `id` is answering: a send of it is under way.
  virtual bool isAnswering(const sundrelane::Uuid& id) const = 0;
  // Whether a reply streams into chat `id` now, and whether a Library search runs for any chat.
  virtual bool replyStreaming(const sundrelane::Uuid& id) const = 0;
  virtual bool libraryRetrieving() const = 0;
  // Whether chat `id`'s send is searching the Library, waiting for its key or streaming.
  virtual bool sendUnderWay(const sundrelane::Uuid& id) const = 0;
  // Stops the send under way, as the stop button does.
  virtual void stopSend() = 0;

  virtual std::optional<sundrelane::Uuid> selectedID() const = 0;
  virtual void select(std::optional<sundrelane::Uuid> id) = 0;
  // The chat selected after chat `id` is sealed: the first other listed chat, else the newest listed
  // sealed chat, else none.
  virtual std::optional<sundrelane::Uuid> selectionAfterLocking(const sundrelane::Uuid& id) const = 0;
  // Shows the chats page.
  virtual void showChats() = 0;
  // Starts a new chat and selects it.
  virtual void newChat() = 0;
  // Asks the main window to confirm deleting chat `id`.
  virtual void requestDelete(const sundrelane::Uuid& id) = 0;

  // The lock sheet that is up, if any, and putting one up or down.
  virtual std::optional<sundrelane::LockSheetKind> lockSheet() const = 0;
  virtual void setLockSheet(std::optional<sundrelane::LockSheetKind> sheet) = 0;
};

}  // namespace orvik
