#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppModel/Confirmations.hpp"
#include "Base/BackgroundJob.hpp"
#include "Mail/EmailDrafter.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Attachment.hpp"
#include "Records/ChatSummary.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockedChatHeader.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "Retrieval/RetrievedPage.hpp"

namespace orvik {

// What the app model, the send pipeline and the screens outside the chat feature read of the open chats and
// ask of them: the list, its save queue, the sidebar's and search's lists, the related chats and pages, and
// the chat operations the menus and the pipeline start. The chat feature's state implements it; the app
// model reaches it through the link the App sets. Main thread only.
class Chats {
 public:
  using ConversationList = std::vector<sundrelane::Conversation>;

  Chats() = default;
  Chats(const Chats&) = delete;
  Chats& operator=(const Chats&) = delete;
  virtual ~Chats() = default;

  // -- The open chats and their saving --

  // The chats in memory (open, new, incognito, being changed or answered), in list order.
  virtual const ConversationList& conversations() const = 0;
  // Lists `conversations` and keeps them all in memory.
  virtual void setConversations(ConversationList conversations) = 0;
  // Changes the chats in memory in place and publishes one change when `edit` returns; a chat `edit` adds is
  // listed where it is put among them, one it removes is no longer listed.
  virtual void modifyConversations(const std::function<void(ConversationList&)>& edit) = 0;
  // Lists the stored chats from their summaries, in their order, with `open` (one of them, read whole) in
  // memory and no other chat.
  virtual void listStored(std::vector<sundrelane::ChatSummary> stored, std::optional<sundrelane::Conversation> open) = 0;
  // Every listed open chat in list order, as its row shows it: a chat in memory as it is now, any other as
  // its file's summary.
  virtual const std::vector<sundrelane::ChatSummary>& listedChats() const = 0;
  // The listed chat with this id, or nullptr; valid until the list next changes.
  virtual const sundrelane::ChatSummary* listedChat(const sundrelane::Uuid& id) const = 0;
  virtual void saveConversation(sundrelane::Conversation conversation) = 0;
  virtual QCoro::Task<JobResult<void>> saveAndWait(sundrelane::Conversation conversation) = 0;
  virtual bool saveWaiting(const sundrelane::Uuid& id) const = 0;
  virtual bool isSavingConversations() const = 0;
  virtual void persist(const sundrelane::Conversation& conversation) = 0;

  // -- One chat by its id --

  // The chat with this id as it is in memory, or nullptr when it is not there; valid until the chats next
  // change.
  virtual const sundrelane::Conversation* chatInMemory(const sundrelane::Uuid& id) const = 0;
  // The chat with this id, read from the store first when it is not in memory; nothing when no chat has it
  // or its file cannot be read.
  virtual QCoro::Task<std::optional<sundrelane::Conversation>> loadedChat(sundrelane::Uuid id) = 0;
  // Applies `change` to chat `id` as loadedChat finds it and publishes it as one change of the chats, giving
  // the chat as changed; nothing, and nothing published, when there is no such chat or `change` returns
  // false. A chat already in memory is changed before this returns. Nothing is saved: a save takes the
  // whole chat as it is then.
  virtual QCoro::Task<std::optional<sundrelane::Conversation>> changeChat(
      sundrelane::Uuid id, std::function<bool(sundrelane::Conversation&)> change) = 0;
  // Opens chat `id` on the chats page. A listed chat that is not in memory is read first while the open chat
  // stays shown, so the screen switches once, to the whole chat; a later opening or change of the open chat
  // drops the read. A chat that cannot be read is reported and the open chat stays.
  virtual QCoro::Task<> openChat(sundrelane::Uuid id) = 0;
  // Opens chat `id` as openChat does, or no chat, on whichever page is shown.
  virtual QCoro::Task<> selectChat(std::optional<sundrelane::Uuid> id) = 0;

  // -- Chat operations --

  virtual void newConversation(bool incognito) = 0;
  virtual void requestDelete(const sundrelane::Uuid& id) = 0;
  virtual const std::optional<ChatDeletion>& pendingChatDeletion() const = 0;
  virtual void setPendingChatDeletion(std::optional<ChatDeletion> request) = 0;
  virtual QCoro::Task<> deleteConversation(sundrelane::Uuid id) = 0;
  virtual QCoro::Task<> setIncognito(bool on) = 0;
  virtual void setSensitivity(sundrelane::Sensitivity sensitivity) = 0;
  virtual void setWikiMode(sundrelane::WikiMode mode) = 0;
  virtual void renameConversation(const sundrelane::Uuid& id, const std::string& title) = 0;
  virtual void promptRename() = 0;
  virtual void suggestTitle(const sundrelane::Uuid& id) = 0;

  // -- The lists --

  virtual bool isHiddenFromList(const sundrelane::Uuid& id) const = 0;
  virtual std::vector<const sundrelane::ChatSummary*> visibleConversations() const = 0;
  virtual const std::vector<sundrelane::LockedChatHeader>& visibleLockedHeaders() const = 0;
  virtual std::vector<const sundrelane::ChatSummary*> searchableConversations() const = 0;

  // -- Related chats and pages, ratings and e-mail drafts --

  virtual void refreshRelated() = 0;
  virtual const std::vector<sundrelane::RetrievedPage>& relatedPages() const = 0;
  virtual void setRelatedPages(std::vector<sundrelane::RetrievedPage> pages) = 0;
  virtual const std::vector<sundrelane::ConversationRelator::Match>& relatedChats() const = 0;
  virtual void setRelatedChats(std::vector<sundrelane::ConversationRelator::Match> chats) = 0;
  virtual void rateMessage(const sundrelane::Uuid& conversationID, std::int64_t index, std::int64_t rating) = 0;
  virtual QCoro::Task<sundrelane::EmailDraft> draftEmail(sundrelane::Uuid conversationID,
                                                        std::string instruction) = 0;

  // -- Attachments --

  virtual void attachFiles() = 0;
  virtual void removeAttachment(const QString& id) = 0;
  virtual void openAttachmentPreview(const QString& id) = 0;
  virtual const std::optional<sundrelane::Attachment>& previewedAttachment() const = 0;
  virtual void setPreviewedAttachment(std::optional<sundrelane::Attachment> attachment) = 0;
  // Ends the newest attach run quietly before its next file (what was attached stays).
  virtual void stopAttaching() = 0;
};

}  // namespace orvik
