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

  virtual const ConversationList& conversations() const = 0;
  virtual void setConversations(ConversationList conversations) = 0;
  // Changes the list in place and publishes one change when `edit` returns.
  virtual void modifyConversations(const std::function<void(ConversationList&)>& edit) = 0;
  virtual void saveConversation(sundrelane::Conversation conversation) = 0;
  virtual QCoro::Task<JobResult<void>> saveAndWait(sundrelane::Conversation conversation) = 0;
  virtual bool saveWaiting(const sundrelane::Uuid& id) const = 0;
  virtual bool isSavingConversations() const = 0;
  virtual void persist(const sundrelane::Conversation& conversation) = 0;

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
  virtual std::vector<const sundrelane::Conversation*> visibleConversations() const = 0;
  virtual const std::vector<sundrelane::LockedChatHeader>& visibleLockedHeaders() const = 0;
  virtual std::vector<const sundrelane::Conversation*> searchableConversations() const = 0;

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
