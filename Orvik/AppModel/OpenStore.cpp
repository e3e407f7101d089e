#include <exception>

#include "AppModel/AppModel.hpp"
#include "AppModel/StartupTask.hpp"
#include "Records/SecretBox.hpp"

namespace orvik {

using namespace sundrelane;

// In the order they are made.
struct AppModel::OpenedStores {
  std::shared_ptr<TranscriptStore> conversations;
  std::shared_ptr<HideListStore> hideList;
  std::shared_ptr<TodoStore> todos;
  std::shared_ptr<EventStore> calendar;
  std::shared_ptr<FeedStore> feeds;
  std::shared_ptr<NoteStore> notes;
  std::shared_ptr<FriendsStore> friends;
  std::shared_ptr<MailStore> mail;
  std::shared_ptr<SendLedger> ledger;
};

// The data folder, the master key and the conversation store, in that order, then the other stores.
// Throws the error of the first step that failed. Blocks (the keychain may ask to be unlocked); never on
// the GUI thread.
AppModel::OpenedStores AppModel::openStores(KeychainStore keychain, DataFolderSource dataFolder) {
  const std::filesystem::path folder = dataFolder();
  // Only a keychain that answers "no item" gets a new key: an error or an unusable key throws.
  SecretBox box(keychain.loadOrCreateMasterKey(KeychainStore::masterKeyAccount));
  OpenedStores stores;
  stores.conversations = std::make_shared<TranscriptStore>(folder / "Transcripts", box);
  stores.hideList = std::make_shared<HideListStore>(folder, box);
  stores.todos = std::make_shared<TodoStore>(folder, box);
  stores.calendar = std::make_shared<EventStore>(folder, box);
  stores.feeds = std::make_shared<FeedStore>(folder, box);
  stores.notes = std::make_shared<NoteStore>(folder, box);
  stores.friends = std::make_shared<FriendsStore>(folder, box);
  stores.mail = std::make_shared<MailStore>(folder, box);
  stores.ledger = std::make_shared<SendLedger>(folder, box);
  return stores;
}

void AppModel::openStore(KeychainStore keychainStore, DataFolderSource dataFolder) {
  keychain = keychainStore;
  runStartupTask([keychainStore, dataFolder] { return openStores(keychainStore, dataFolder); },
                 [this](OpenedStores opened) { storesOpened(std::move(opened)); },
                 [this](const JobError& error) { storageFailed(error.sentence()); });
}

void AppModel::storageFailed(const std::string& sentence) {
  emit secureStorageFailed();
  // The new conversation's selection clears the error line, so the sentence comes after it.
  chats().newConversation(false);
  notices_.report("Couldn’t open secure storage: " + sentence + ". Conversations won’t be saved.");
}

void AppModel::storesOpened(OpenedStores stores) {
  // A store whose file cannot be read says so in its own line (the reason itself is not shown); the
  // calendar and feed stores stay and set such a file aside when they next save, the others are dropped
  // or refuse to write over it, so nothing stored is lost.
  setStore(stores.conversations);
  emit hideStoreOpened(stores.hideList);
  emit todoStoreOpened(stores.todos);
  runStartupTask([s = stores.todos] { return s->load(); },
                 [this](auto loaded) { emit todosRead(std::move(loaded)); },
                 [this](const JobError&) {
                   emit todosRead({});
                   // The store refuses to save over the file it could not read, so the list is not lost.
                   notices_.report("Couldn’t read your saved to-dos, so none are shown. The file was left as it is.");
                 });
  emit calendarStoreOpened(stores.calendar);
  runStartupTask([s = stores.calendar] { return s->load(); },
                 [this](auto loaded) { emit calendarRead(std::move(loaded.events)); },
                 [this](const JobError&) { emit calendarRead(std::nullopt); });
  emit feedStoreOpened(stores.feeds);
  runStartupTask([s = stores.feeds] { return s->load(); },
                 [this](auto loaded) { emit feedsRead(std::move(loaded)); },
                 [this](const JobError&) { emit feedsUnreadable(); });
  emit noteStoreOpened(stores.notes);
  emit friendsStoreOpened(stores.friends);
  runStartupTask([s = stores.friends] { return s->load(); },
                 [this](auto loaded) { emit friendsRead(std::move(loaded)); },
                 [this](const JobError&) { emit friendsUnreadable(); });
  emit mailStoreOpened(stores.mail);
  runStartupTask([s = stores.mail] { return s->load(); },
                 [this](auto loaded) { emit mailboxRead(std::move(loaded)); },
                 [this](const JobError&) { emit mailboxUnreadable(); });
  emit ledgerOpened(stores.ledger);  // the ledger reads its file when it is first used
  runStartupTask([s = stores.hideList] { return s->load(); },
                 [this](auto loaded) { emit hideListRead(std::move(loaded)); },
                 [this](const JobError&) {
                   emit hideListUnreadable();
                   notices_.report(
                       "Couldn’t read your hide list, so sends to cloud models are paused. Local models still work. "
                       "Open Settings → Privacy to reset it.");
                 });
  // Listing never fails but for want of memory; then no chat is shown and the error line says so.
  runStartupTask([s = stores.conversations] { return s->listAll(); },
                 [this](auto listed) { showStoredChats(std::move(listed)); },
                 [this](const JobError& error) {
                   showStoredChats({});
                   notices_.report(error.sentence());
                 });
}

void AppModel::showStoredChats(std::vector<StoredChat> stored) {
  ConversationList open;
  std::vector<LockedChatHeader> sealed;
  for (auto& chat : stored) {
    if (auto* conversation = std::get_if<Conversation>(&chat.value)) open.push_back(std::move(*conversation));
    else sealed.push_back(std::get<LockedChatHeader>(chat.value));
  }
  locks().addSealed(sealed);
  chats().setConversations(std::move(open));

  // Choosing the launch conversation is no change of the user's: what start-up has said so far stays.
  const OptionalString error = notices_.error();
  const OptionalString errorActionURL = notices_.errorActionURL();
  const OptionalString info = notices_.info();
  const LockedHeaderMap& headers = locks().lockedHeaders();
  const auto shownLocked = std::find_if(headers.begin(), headers.end(),
                                        [](const auto& entry) { return !entry.second.hidden; });
  OptionalUuid launch;
  if (!chats().conversations().empty())
    launch = chats().conversations().front().id;
  else if (shownLocked != headers.end())
    launch = shownLocked->first;
  setSelectedID(launch);
  // The assistant page opens on a conversation without messages, not on the newest one.
  if (preferences_.openingPage() == OpeningPage::orvikAI) chats().newConversation(false);
  if (chats().conversations().empty() && shownLocked == headers.end()) chats().newConversation(false);
  if (error) notices_.report(*error, NoticeContext::error(errorActionURL));
  if (info) notices_.report(*info, NoticeContext::info());
}

}  // namespace orvik
