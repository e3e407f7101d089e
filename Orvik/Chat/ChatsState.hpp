#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/Chats.hpp"
#include "Chat/ChatsHost.hpp"
#include "Chat/ConversationRows.hpp"
#include "Palette/PaletteSearch.hpp"
#include "Retrieval/ChatWordIndex.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The open chats: the list and its save queue, choosing, starting, renaming, changing and deleting chats,
// the sidebar's and search's lists, titles, related chats and pages, and the documents attached to chats.
// Made once from the app's context and the host the App gives, through which it reaches the store, the
// locks, the open chat, the dialogs and the models; the App relays the host's changes (the open chat, the
// lock state) to it and connects its notices to the app's notice lines. Main thread only.
class ChatsState final : public QObject, public Chats {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The open chats as a list model.
  Q_PROPERTY(orvik::ConversationRows* rows READ rows CONSTANT)
  // The progress line of the attach run going on; empty while none is.
  Q_PROPERTY(QString attachStatus READ attachStatusForQml NOTIFY attachStatusChanged)

 public:
  ChatsState(AppContext context, ChatsHost& host, QObject* parent = nullptr);
  ~ChatsState() override;

  ORVIK_STATE_SINGLETON(ChatsState, "orvikChatsState")

  ChatsHost& host() const noexcept { return host_; }
  ConversationRows* rows() noexcept { return &rows_; }

  // -- The open chats --

  const ConversationList& conversations() const override { return conversations_; }
  void setConversations(ConversationList conversations) override;
  // Changes the list in place: `edit` gets the list, and one change is published when it returns, whether
  // or not anything changed.
  void modifyConversations(const std::function<void(ConversationList&)>& edit) override;
  void listStored(std::vector<sundrelane::ChatSummary> stored, std::optional<sundrelane::Conversation> open) override;
  const std::vector<sundrelane::ChatSummary>& listedChats() const override { return listed_; }
  const sundrelane::ChatSummary* listedChat(const sundrelane::Uuid& id) const override;
  Q_SIGNAL void conversationsChanged();

  const sundrelane::Conversation* chatInMemory(const sundrelane::Uuid& id) const override;
  QCoro::Task<std::optional<sundrelane::Conversation>> loadedChat(sundrelane::Uuid id) override;
  QCoro::Task<std::optional<sundrelane::Conversation>> changeChat(
      sundrelane::Uuid id, std::function<bool(sundrelane::Conversation&)> change) override;
  QCoro::Task<> openChat(sundrelane::Uuid id) override;
  QCoro::Task<> selectChat(std::optional<sundrelane::Uuid> id) override;
  // The chat whose id is the open chat's, or nullptr; valid until the chat list next changes.
  const sundrelane::Conversation* selectedChat() const;
  std::optional<sundrelane::Conversation> selectedConversation() const;
  // Applies `change` to the open chat in place, as one change of conversations; neither saves nor dates it.
  // Nothing without an open chat.
  void mutateSelected(const std::function<void(sundrelane::Conversation&)>& change);

  // -- The save queue --

  // Saves the conversation in the background. Saves of one chat are written one at a time, in the order
  // asked, and a save asked while one of that chat runs is folded into the next write, so the newest
  // state is what stays on disk. A chat whose key the locks hold is sealed under that key with its hidden
  // flag, as they are when the write's turn comes; any other chat is written open. Does nothing without a
  // store. A failed save reports its error.
  void saveConversation(sundrelane::Conversation conversation) override;
  // Queues a write of `conversation` and gives the outcome of the write that carried it (or a newer copy).
  QCoro::Task<JobResult<void>> saveAndWait(sundrelane::Conversation conversation) override;
  // Whether a newer write of chat `id` waits in its queue behind the one running.
  bool saveWaiting(const sundrelane::Uuid& id) const override;
  // True while any conversation save is waiting or running.
  bool isSavingConversations() const override { return !saveQueues_.empty(); }
  // Saves the chat in the background (saveConversation); nothing for an incognito chat.
  void persist(const sundrelane::Conversation& conversation) override;

  // -- Chat operations --

  // Shows the chats and opens an empty chat: the first empty chat that is not incognito for a normal
  // request, else a new one put first (Private when new chats start Private). Nothing is saved.
  void newConversation(bool incognito) override;
  // Asks for the confirmation of deleting chat `id` (pendingChatDeletion); nothing for an unknown id.
  void requestDelete(const sundrelane::Uuid& id) override;
  const std::optional<ChatDeletion>& pendingChatDeletion() const override { return pendingChatDeletion_; }
  void setPendingChatDeletion(std::optional<ChatDeletion> request) override;
  Q_SIGNAL void pendingChatDeletionChanged();
  // Deletes chat `id` for good: its file first (after the chat's running saves), then the chat from every
  // list, choosing the next open chat when it was open and starting a new chat when none is left. When the
  // file cannot be removed the chat stays and an error says why.
  QCoro::Task<> deleteConversation(sundrelane::Uuid id) override;
  // Makes the open chat incognito (its file removed, with a notice) or normal again (saved). When the file
  // cannot be removed the chat stays normal and an error says why.
  QCoro::Task<> setIncognito(bool on) override;
  void setSensitivity(sundrelane::Sensitivity sensitivity) override;
  void setWikiMode(sundrelane::WikiMode mode) override;
  // Renames chat `id` to `title` trimmed and cut to 80 characters and saves it; nothing else of the chat
  // changes. Nothing for a blank title or an id that no loaded chat has.
  void renameConversation(const sundrelane::Uuid& id, const std::string& title) override;
  // Asks for the open chat's new title through the host's prompt and renames that chat with the answer; a
  // cancelled prompt changes nothing. Nothing without an open chat.
  void promptRename() override;
  // Asks the local model for a short title for chat `id` after its first exchange and stores it only while
  // the chat still has its provisional title. Silent on every failure; cannot be stopped.
  void suggestTitle(const sundrelane::Uuid& id) override;

  // -- The chat lists --
  //
  // Worked out again only after one of their inputs changed (the chats, the open chat and the lock state);
  // a pointer in them is valid until the list next changes.

  // Whether the sidebar leaves chat `id` out: hidden, not revealed in this run and not open.
  bool isHiddenFromList(const sundrelane::Uuid& id) const override;
  // The open chats the sidebar lists, in list order: a hidden chat only while it is revealed or open.
  std::vector<const sundrelane::ChatSummary*> visibleConversations() const override;
  // The sealed locked chats the sidebar lists: those not hidden whose chat is not open, newest first.
  const std::vector<sundrelane::LockedChatHeader>& visibleLockedHeaders() const override;
  // The open chats search, the palette and the related chats may see: neither locked nor hidden.
  std::vector<const sundrelane::ChatSummary*> searchableConversations() const override;

  // What the lists follow of the rest (the App connects them): the open chat, and the lock state (which
  // chats are sealed, locked, hidden or revealed). A chat opened that is not in memory is read from the
  // store in the background.
  void selectionChanged();
  void lockStateChanged();
  // Lets chat `id` go from memory (it stays listed) when it was read from the store, its file holds it
  // exactly and nothing keeps it: not open, incognito, locked, being saved, titled, attached to or answered.
  // What kept it calls this once done with it.
  void letGo(const sundrelane::Uuid& id);

  // -- Related chats and pages, ratings and e-mail drafts --

  // Recomputes relatedChats at once and relatedPages in the background for the open chat's last user
  // message, only when that changed; an answer for a chat or message that is no longer current is dropped.
  void refreshRelated() override;
  const std::vector<sundrelane::RetrievedPage>& relatedPages() const override { return relatedPages_; }
  void setRelatedPages(std::vector<sundrelane::RetrievedPage> pages) override;
  Q_SIGNAL void relatedPagesChanged();
  const std::vector<sundrelane::ConversationRelator::Match>& relatedChats() const override { return relatedChats_; }
  void setRelatedChats(std::vector<sundrelane::ConversationRelator::Match> chats) override;
  Q_SIGNAL void relatedChatsChanged();
  // The distinct words of chat `id`'s messages as the palette searches them, or nullptr while they are not
  // made. Shared with the chat's entry in the word index, so they are kept once.
  std::shared_ptr<const std::string> paletteWords(const sundrelane::Uuid& id) const;
  // The searchable chats as the palette finds them: a chat in memory by its text now, any other by the
  // words kept of it.
  std::vector<sundrelane::PaletteSearch::ConversationEntry> paletteEntries() const;
  // The words of chats that were not in memory were made (the palette is built again from them).
  Q_SIGNAL void chatWordsMade();
  // The open chat and last user message the related lists were worked out for ("<id>#<message>"); empty
  // while there are none.
  const std::string& relatedFor() const noexcept { return relatedFor_; }
  // Takes the related lists as worked out for `key`: the next refresh for any other chat or message works
  // them out again.
  void setRelatedFor(std::string key) { relatedFor_ = std::move(key); }
  // Sets, replaces or (the same again) clears the rating of one message and saves the chat; an unknown
  // chat or index changes nothing.
  void rateMessage(const sundrelane::Uuid& conversationID, std::int64_t index, std::int64_t rating) override;
  // The chat model's e-mail draft from chat `conversationID` and `instruction`, personal details masked for
  // a cloud model. Throws KBUpdateError (noUsableResponse when no loaded chat has that id or the answer is
  // unusable, hideListUnreadable for a cloud model while the hide list cannot be read,
  // sensitiveConversationRequiresLocalModel), ProviderError(missingAPIKey) without a provider, and what the
  // provider throws. The model call runs on the thread pool.
  QCoro::Task<sundrelane::EmailDraft> draftEmail(sundrelane::Uuid conversationID, std::string instruction) override;

  // -- Attaching documents to chats --

  // With a chat open, shows the open panel (without one nothing can be attached); when the user picks
  // files, clears the notices and starts an attach run for the chat open then. The run reads each file on
  // the thread pool (scans by text recognition), shows its progress in attachStatus, appends each
  // attachment to that chat and saves it; a file that cannot be read, or that would take the chat past
  // the documents' limit, reports its sentence and the others go on. A shortened or (with the local model)
  // long document is named in a notice. Main thread.
  Q_INVOKABLE void attachFiles() override;
  const std::optional<std::string>& attachStatus() const noexcept { return attachStatus_; }
  Q_SIGNAL void attachStatusChanged();
  // Removes every attachment with this id from the open chat (an absent list stays absent) and saves the
  // chat; the document's file is not touched. Nothing without an open chat. A text that is no id removes
  // nothing but still saves.
  void removeAttachment(const sundrelane::Uuid& id);
  Q_INVOKABLE void removeAttachment(const QString& id) override;
  // Shows the preview sheet of the open chat's attachment with this id (previewedAttachment); an id that
  // the chat does not hold shows nothing.
  Q_INVOKABLE void openAttachmentPreview(const QString& id) override;
  const std::optional<sundrelane::Attachment>& previewedAttachment() const override { return previewedAttachment_; }
  void setPreviewedAttachment(std::optional<sundrelane::Attachment> attachment) override;
  Q_SIGNAL void previewedAttachmentChanged();
  void stopAttaching() override;
  // The newest attach run's stop; absent while no run is going.
  const std::optional<std::stop_source>& attachTask() const noexcept { return attachTask_; }
  // Adds the documents read while a send was under way, once none is (the App calls it when that ends).
  void addHeldAttachments();

 private:
  // One write of a chat. How it is written is decided when its turn comes, from the lock state then
  // (ChatLocks::writingOf). With no waiter a failure reports `failurePrefix` and the reason; otherwise the
  // waiters get the outcome instead, on the main thread, before the chat's next write is decided.
  struct ChatSave {
    sundrelane::Conversation conversation;
    std::string failurePrefix;
    std::vector<std::function<void(const JobResult<void>&)>> waiters;
  };
  // Puts `save` in its chat's queue, in place of a write still waiting there, whose waiters it takes over.
  // Without a store the waiters get a failure at once.
  void queueSave(ChatSave save);
  QCoro::Task<> runSaves(sundrelane::Uuid id);
  // The write of `save` as it is to be done now, for the thread pool.
  // `print` gets the written chat's storedPrint after an open write.
  std::function<void()> chatWrite(ChatSave save, std::shared_ptr<std::optional<std::uint64_t>> print) const;
  // Removes the chat's file from `store` once no save of the chat is waiting or running; gives the store's
  // refusal, or nothing when the file is gone.
  QCoro::Task<std::optional<std::string>> removeChatFile(std::shared_ptr<sundrelane::TranscriptStore> store,
                                                         sundrelane::Uuid id);
  std::optional<std::size_t> selectedIndex() const;
  // Reads the open chat `id` into memory, and lets it go again when it was left before the read ended.
  QCoro::Task<> readOpened(sundrelane::Uuid id);
  // openChat and selectChat: the chats page is shown with the chat when `showChats`.
  QCoro::Task<> open(std::optional<sundrelane::Uuid> id, bool showChats);
  // loadedChat, with the reason when the chat's file could not be read.
  QCoro::Task<JobResult<std::optional<sundrelane::Conversation>>> readChat(sundrelane::Uuid id);
  std::optional<std::size_t> positionOf(const sundrelane::Uuid& id) const;
  // changeChat, then the chat as changed is saved (persist).
  QCoro::Task<> changeAndPersist(sundrelane::Uuid id, std::function<bool(sundrelane::Conversation&)> change);
  std::vector<const sundrelane::ChatSummary*> chatsAt(const std::vector<std::size_t>& positions) const;
  void dropLists();
  // Lists the chats in memory again after they changed: `before` are the ids that were in memory.
  void relist(const std::vector<sundrelane::Uuid>& before);
  // Publishes a change of the list.
  void publish();
  // Keeps a chat read from the store in memory, among the others in list order.
  void keepInMemory(sundrelane::Conversation chat);
  QCoro::Task<> askTitle(sundrelane::Uuid id, std::shared_ptr<sundrelane::LLMProvider> provider, std::string model,
                         bool sensitive, std::string first, std::string second, std::string expected);
  QCoro::Task<> retrieveRelatedPages(std::string key, std::string query,
                                     std::vector<sundrelane::RetrievalSource> sources, std::stop_token stop);
  // Brings the chats' words up to the list: a few changed chats here, more on the thread pool, which ends
  // by relating the chats again. True when they are up to date.
  bool updateChatWords();
  // Makes the words of `chats` and of the stored chats `unread`, read from the store, on the thread pool.
  QCoro::Task<> makeChatWords(std::vector<sundrelane::Conversation> chats, std::vector<sundrelane::Uuid> unread);
  // Shows the chats related to the selected chat's query, once the chats' words are up to date.
  void relateChats();

  QString attachStatusForQml() const;
  void setAttachStatus(std::optional<std::string> status);
  QCoro::Task<> runAttach(sundrelane::Uuid target, std::vector<std::filesystem::path> files, std::stop_source stop);
  // Adds a document read for chat `target` to it and saves the chat, unless the chat is gone or the document
  // would take it past the documents' limit (an error says so).
  QCoro::Task<> addAttachment(sundrelane::Uuid target, sundrelane::Attachment attachment);

  AppContext context_;
  ChatsHost& host_;
  ConversationList conversations_;
  // Every listed open chat, in list order (listedChats).
  std::vector<sundrelane::ChatSummary> listed_;
  // The storedPrint of each chat in memory that was read from the store, as its file holds it after it was
  // read or written.
  std::unordered_map<sundrelane::Uuid, std::uint64_t> storedPrints_;
  // The chats a title request or an attach run is working on.
  std::multiset<sundrelane::Uuid> busy_;
  // The open chat, as the last selection change left it.
  std::optional<sundrelane::Uuid> openID_;
  // Counts openings and changes of the open chat: a read for an opening is dropped once it moved on.
  std::uint64_t openings_ = 0;
  ConversationRows rows_;
  std::optional<ChatDeletion> pendingChatDeletion_;

  // One entry per chat whose saves run: the newest write still waiting, if any.
  std::map<sundrelane::Uuid, std::optional<ChatSave>> saveQueues_;
  // Chats being deleted or deleted: no save may write them back once their file is on its way out.
  std::set<sundrelane::Uuid> deleted_;

  // The lists as positions in listed_, and the listed headers; dropped when an input changes and
  // worked out on the next read.
  mutable std::optional<std::vector<std::size_t>> visiblePositions_;
  mutable std::optional<std::vector<std::size_t>> searchablePositions_;
  mutable std::optional<std::vector<sundrelane::LockedChatHeader>> visibleHeaders_;

  std::vector<sundrelane::RetrievedPage> relatedPages_;
  std::vector<sundrelane::ConversationRelator::Match> relatedChats_;
  // The chat and message the related lists were worked out for.
  std::string relatedFor_;
  // The running related-pages search.
  TaskSlot relatedTask_;
  // The query and chat the related chats are wanted for, kept while the chats' words are being made.
  std::optional<std::pair<std::string, sundrelane::Uuid>> relatedQuery_;
  sundrelane::ChatWordIndex chatWords_;
  // Counts changes to the list; the chats' words are up to date while wordsAt_ equals it.
  std::uint64_t listChanges_ = 1;
  std::uint64_t wordsAt_ = 0;
  bool makingWords_ = false;

  std::optional<std::string> attachStatus_;
  std::optional<sundrelane::Attachment> previewedAttachment_;
  // The newest attach run's stop, and the stops of every run still going (all requested when the state goes).
  std::optional<std::stop_source> attachTask_;
  std::vector<std::stop_source> attachRuns_;
  // Documents read while a send was under way, for their chats; added once no send is.
  std::vector<std::pair<sundrelane::Uuid, sundrelane::Attachment>> heldAttachments_;
};

}  // namespace orvik
