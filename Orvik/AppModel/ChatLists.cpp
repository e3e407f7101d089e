// The open chats and the lock state as the model reaches them, through the links the App sets.
#include <stdexcept>

#include "AppModel/AppModel.hpp"
#include "Retrieval/KBUpdateError.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The open chats while none are linked: no chat, and nothing is kept or written.
class NoChats final : public Chats {
 public:
  const ConversationList& conversations() const override { return chats_; }
  void setConversations(ConversationList) override {}
  void modifyConversations(const std::function<void(ConversationList&)>&) override {}
  void saveConversation(Conversation) override {}
  QCoro::Task<JobResult<void>> saveAndWait(Conversation) override {
    co_return JobResult<void>(JobError(std::make_exception_ptr(std::runtime_error("no conversation store"))));
  }
  bool saveWaiting(const Uuid&) const override { return false; }
  bool isSavingConversations() const override { return false; }
  void persist(const Conversation&) override {}
  void newConversation(bool) override {}
  void requestDelete(const Uuid&) override {}
  const std::optional<ChatDeletion>& pendingChatDeletion() const override { return deletion_; }
  void setPendingChatDeletion(std::optional<ChatDeletion>) override {}
  QCoro::Task<> deleteConversation(Uuid) override { co_return; }
  QCoro::Task<> setIncognito(bool) override { co_return; }
  void setSensitivity(Sensitivity) override {}
  void setWikiMode(WikiMode) override {}
  void renameConversation(const Uuid&, const std::string&) override {}
  void promptRename() override {}
  void suggestTitle(const Uuid&) override {}
  bool isHiddenFromList(const Uuid&) const override { return false; }
  std::vector<const Conversation*> visibleConversations() const override { return {}; }
  const std::vector<LockedChatHeader>& visibleLockedHeaders() const override { return headers_; }
  std::vector<const Conversation*> searchableConversations() const override { return {}; }
  void refreshRelated() override {}
  const std::vector<RetrievedPage>& relatedPages() const override { return pages_; }
  void setRelatedPages(std::vector<RetrievedPage>) override {}
  const std::vector<ConversationRelator::Match>& relatedChats() const override { return matches_; }
  void setRelatedChats(std::vector<ConversationRelator::Match>) override {}
  void rateMessage(const Uuid&, std::int64_t, std::int64_t) override {}
  QCoro::Task<EmailDraft> draftEmail(Uuid, std::string) override { throw KBUpdateError::noUsableResponse(); }
  void attachFiles() override {}
  void removeAttachment(const QString&) override {}
  void openAttachmentPreview(const QString&) override {}
  const std::optional<Attachment>& previewedAttachment() const override { return previewed_; }
  void setPreviewedAttachment(std::optional<Attachment>) override {}
  void stopAttaching() override {}

 private:
  ConversationList chats_;
  std::optional<ChatDeletion> deletion_;
  std::vector<LockedChatHeader> headers_;
  std::vector<RetrievedPage> pages_;
  std::vector<ConversationRelator::Match> matches_;
  std::optional<Attachment> previewed_;
};

}  // namespace

ChatLocks& AppModel::locks() const {
  return locks_ ? *locks_ : ChatLocks::none();
}

void AppModel::linkLocks(ChatLocks* locks) { locks_ = locks; }

Chats& AppModel::chats() const {
  static NoChats none;
  return chats_ ? *chats_ : none;
}

}  // namespace orvik
