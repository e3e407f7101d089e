/*
 * Answers the chat interface for an app or a test that has no chats: getters hand out empty lists
 * or nothing, and setters drop what they are given. The lookups by id are the exception:
 * chatInMemory, loadedChat and changeChat are built on conversations() and modifyConversations(),
 * so they start to work once a derived class overrides those two. The asynchronous operations
 * finish without waiting for anything; saveAndWait and draftEmail, which have no real result to
 * give, report failure.
 */
#pragma once

#include <stdexcept>

#include "Base/Chats.hpp"
#include "Retrieval/KBUpdateError.hpp"

namespace orvik {

// The open chats while none are linked: no chat, and nothing is kept or written.
// A test fake derives from it and overrides only what it keeps.
class NoChats : public Chats {
 public:
  const ConversationList& conversations() const override { return chats_; }
  void setConversations(ConversationList) override {}
  // The callback is dropped without being called. A fake that overrides conversations() has to
  // override this too, or changeChat will return an altered copy that its list never gets.
  void modifyConversations(const std::function<void(ConversationList&)>&) override {}
  void listStored(std::vector<sundrelane::ChatSummary>, std::optional<sundrelane::Conversation>) override {}
  const std::vector<sundrelane::ChatSummary>& listedChats() const override { return listed_; }
  // Does not look in listedChats(), so a fake that lists summaries has to override this as well.
  const sundrelane::ChatSummary* listedChat(const sundrelane::Uuid&) const override { return nullptr; }
  void saveConversation(sundrelane::Conversation) override {}
  QCoro::Task<JobResult<void>> saveAndWait(sundrelane::Conversation) override {
    // An error rather than an empty success, so that a caller waiting for the save cannot take the
    // chat as stored.
    co_return JobResult<void>(JobError(std::make_exception_ptr(std::runtime_error("no conversation store"))));
  }
  bool saveWaiting(const sundrelane::Uuid&) const override { return false; }
  bool isSavingConversations() const override { return false; }
  void persist(const sundrelane::Conversation&) override {}
  // Over conversations() and modifyConversations, so a fake that keeps a list keeps its chats by id too.
  const sundrelane::Conversation* chatInMemory(const sundrelane::Uuid& id) const override {
    // The pointer returned leads into the list itself and holds only until that list changes.
    for (const auto& chat : conversations())
      if (chat.id == id) return &chat;
    return nullptr;
  }
  QCoro::Task<> openChat(sundrelane::Uuid) override { co_return; }
  QCoro::Task<> selectChat(std::optional<sundrelane::Uuid>) override { co_return; }
  QCoro::Task<std::optional<sundrelane::Conversation>> loadedChat(sundrelane::Uuid id) override {
    const sundrelane::Conversation* chat = chatInMemory(id);
    co_return chat ? std::optional(*chat) : std::nullopt;
  }
  QCoro::Task<std::optional<sundrelane::Conversation>> changeChat(
      sundrelane::Uuid id, std::function<bool(sundrelane::Conversation&)> change) override {
    const sundrelane::Conversation* chat = chatInMemory(id);
    if (chat == nullptr) co_return std::nullopt;
    // Changed on a copy: a change that returns false leaves the kept chat untouched, and the
    // pointer into the list is not needed while the list is being modified.
    sundrelane::Conversation changed = *chat;
    if (!change(changed)) co_return std::nullopt;
    modifyConversations([&](ConversationList& list) {
      for (auto& kept : list)
        if (kept.id == id) kept = changed;
    });
    co_return changed;
  }
  void newConversation(bool) override {}
  void requestDelete(const sundrelane::Uuid&) override {}
  const std::optional<ChatDeletion>& pendingChatDeletion() const override { return deletion_; }
  void setPendingChatDeletion(std::optional<ChatDeletion>) override {}
  QCoro::Task<> deleteConversation(sundrelane::Uuid) override { co_return; }
  QCoro::Task<> setIncognito(bool) override { co_return; }
  void setSensitivity(sundrelane::Sensitivity) override {}
  void setWikiMode(sundrelane::WikiMode) override {}
  void renameConversation(const sundrelane::Uuid&, const std::string&) override {}
  void promptRename() override {}
  void suggestTitle(const sundrelane::Uuid&) override {}
  bool isHiddenFromList(const sundrelane::Uuid&) const override { return false; }
  std::vector<const sundrelane::ChatSummary*> visibleConversations() const override { return {}; }
  const std::vector<sundrelane::LockedChatHeader>& visibleLockedHeaders() const override { return headers_; }
  std::vector<const sundrelane::ChatSummary*> searchableConversations() const override { return {}; }
  void refreshRelated() override {}
  const std::vector<sundrelane::RetrievedPage>& relatedPages() const override { return pages_; }
  void setRelatedPages(std::vector<sundrelane::RetrievedPage>) override {}
  const std::vector<sundrelane::ConversationRelator::Match>& relatedChats() const override { return matches_; }
  void setRelatedChats(std::vector<sundrelane::ConversationRelator::Match>) override {}
  void rateMessage(const sundrelane::Uuid&, std::int64_t, std::int64_t) override {}
  // Has no co_return, so it is an ordinary function that throws at the call itself, before there
  // is a task to await.
  QCoro::Task<sundrelane::EmailDraft> draftEmail(sundrelane::Uuid, std::string) override { throw sundrelane::KBUpdateError::noUsableResponse(); }
  void attachFiles() override {}
  void removeAttachment(const QString&) override {}
  void openAttachmentPreview(const QString&) override {}
  const std::optional<sundrelane::Attachment>& previewedAttachment() const override { return previewed_; }
  void setPreviewedAttachment(std::optional<sundrelane::Attachment>) override {}
  void stopAttaching() override {}

 private:
  // These stay empty and exist so that the getters returning references have something to refer
  // to. They are private, so a fake overrides the getter and keeps its own.
  ConversationList chats_;
  std::vector<sundrelane::ChatSummary> listed_;
  std::optional<ChatDeletion> deletion_;
  std::vector<sundrelane::LockedChatHeader> headers_;
  std::vector<sundrelane::RetrievedPage> pages_;
  std::vector<sundrelane::ConversationRelator::Match> matches_;
  std::optional<sundrelane::Attachment> previewed_;
};

}  // namespace orvik
