// Choosing, creating, reordering, changing and deleting conversations, and switching between places.
#include <QCoroTimer>
#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Navigation/TabOrder.hpp"
#include "Platform/RawValues.hpp"
#include "Records/ChatList.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;

namespace {

// `order` with the entry named `moving` put onto `target`'s place; texts that name no case drop out.
template <class E>
std::vector<E> moved(const std::vector<E>& order, const std::string& moving, E target) {
  return casesNamed<E>(TabOrder::move(rawValues(order), moving, rawValue(target)));
}

}  // namespace

std::optional<std::size_t> AppModel::selectedIndex() const {
  if (!selectedID_) return std::nullopt;
  const auto found = findConversation(*selectedID_);
  if (found == conversations_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - conversations_.begin());
}

AppModel::ConversationList::const_iterator AppModel::findConversation(const Uuid& id) const {
  return std::find_if(conversations_.begin(), conversations_.end(),
                      [&](const Conversation& chat) { return chat.id == id; });
}

std::optional<Conversation> AppModel::selectedConversation() const {
  const Conversation* chat = selectedChat();
  if (chat == nullptr) return std::nullopt;
  return *chat;
}

const Conversation* AppModel::selectedChat() const {
  const auto index = selectedIndex();
  return index ? &conversations_[*index] : nullptr;
}

void AppModel::newConversation(bool incognito) {
  setSidebarMode(SidebarMode::chats);
  if (!incognito) {
    if (const auto reusable = ChatList::reusableEmptyChat(conversations_)) {
      setSelectedID(*reusable);
      raiseComposerFocusToken();
      return;
    }
  }
  Conversation chat = Conversation::started(preferences_.newChatsPrivate(), incognito);
  const Uuid id = chat.id;
  modifyConversations([&](ConversationList& list) { list.insert(list.begin(), std::move(chat)); });
  setSelectedID(id);
  raiseComposerFocusToken();
}

void AppModel::openOrvikAI() {
  setSidebarMode(SidebarMode::chats);
  raiseComposerFocusToken();
  if (const Conversation* selected = selectedChat(); selected && selected->messages.empty()) return;
  newConversation(false);
}

void AppModel::moveTab(const std::string& moving, SidebarTab target) { preferences_.setTabOrder(moved(preferences_.tabOrder(), moving, target)); }

void AppModel::moveContextTab(const std::string& moving, ContextTab target) {
  preferences_.setContextTabOrder(moved(preferences_.contextTabOrder(), moving, target));
}

void AppModel::open(SidebarTab tab) {
  switch (tab) {
    case SidebarTab::search: setShowPalette(true); break;
    case SidebarTab::browser:
      setSidebarMode(SidebarMode::browser);
      raiseBrowserFocusToken();
      break;
    case SidebarTab::friends: setSidebarMode(SidebarMode::friends); break;
    case SidebarTab::orvikAI: openOrvikAI(); break;
    case SidebarTab::library:
      setSidebarMode(SidebarMode::wiki);
      setSelectedPage(std::nullopt);
      setPageOpenedFromChat(std::nullopt);
      raiseLibraryRevealToken();
      break;
    case SidebarTab::rss: setSidebarMode(SidebarMode::rss); break;
    case SidebarTab::mail: setSidebarMode(SidebarMode::mail); break;
    case SidebarTab::notes: setSidebarMode(SidebarMode::notes); break;
  }
}

void AppModel::requestDelete(const Uuid& id) {
  const auto chat = findConversation(id);
  if (chat != conversations_.end()) {
    setPendingChatDeletion(ChatDeletion{id, chat->title, false});
  } else if (lockedHeaders().contains(id)) {
    // A locked chat's title is sealed.
    setPendingChatDeletion(ChatDeletion{id, {}, true});
  }
}

QCoro::Task<std::optional<std::string>> AppModel::removeChatFile(std::shared_ptr<TranscriptStore> store, Uuid id) {
  // A save still waiting is dropped and one running is let finish, so neither can write the file back.
  QPointer<AppModel> self(this);
  if (const auto queued = saveQueues_.find(id); queued != saveQueues_.end()) queued->second.reset();
  while (self && saveQueues_.contains(id)) {
    QCoro::Task<> pause = QCoro::sleepFor(5ms);
    co_await pause;
  }
  auto removal = onPool([store, id] { store->remove(id); });
  const auto removed = co_await removal;
  co_return removed ? std::nullopt : std::optional(removed.error().sentence());
}

QCoro::Task<> AppModel::deleteConversation(Uuid id) {
  QPointer<AppModel> self(this);
  // A save asked for while the file is being removed (a document read in, a reply ending) would write the
  // chat back after it and bring it back at the next start.
  deleted_.insert(id);
  if (const auto store = store_) {
    // The file goes first: a chat whose file is still on disk stays listed.
    QCoro::Task<std::optional<std::string>> removal = removeChatFile(store, id);
    std::optional<std::string> failure;
    failure = co_await removal;
    if (!self) co_return;
    if (failure) {
      deleted_.erase(id);
      setErrorMessage("Couldn’t delete the chat: " + *failure);
      co_return;
    }
  }
  const bool wasListed = std::any_of(conversations_.begin(), conversations_.end(),
                                     [&](const Conversation& c) { return c.id == id; });
  if (wasListed) modifyConversations([&](ConversationList& list) {
    std::erase_if(list, [&](const Conversation& c) { return c.id == id; });
  });
  locks().forget(id);
  if (selectedID_ == id)
    setSelectedID(ChatList::selectionAfterDeletion(conversations_, hiddenIDs(), hiddenRevealed(), lockedHeaders()));
  if (conversations_.empty() && lockedHeaders().empty()) newConversation(false);
}

QCoro::Task<> AppModel::setIncognito(bool on) {
  const auto chat = selectedConversation();
  if (!chat) co_return;
  const Uuid id = chat->id;
  mutateSelected([on](Conversation& c) { c.isIncognito = on ? std::optional<bool>(true) : std::nullopt; });
  if (!on) {
    if (const auto selected = selectedConversation()) persist(*selected);
    co_return;
  }
  const std::string notice =
      "Incognito: this chat is not saved and disappears when you quit Orvik. It can’t be saved to your Library.";
  setInfoNotice(notice);
  const auto store = store_;
  if (!store) co_return;
  QPointer<AppModel> self(this);
  QCoro::Task<std::optional<std::string>> removal = removeChatFile(store, id);
  std::optional<std::string> failure;
  failure = co_await removal;
  if (!self || !failure) co_return;
  // The saved copy is still there, so the chat is not incognito: it stays a normal chat and is saved again.
  std::optional<Conversation> restored;
  modifyConversations([&](ConversationList& list) {
    for (auto& c : list)
      if (c.id == id) {
        c.isIncognito.reset();
        restored = c;
      }
  });
  if (restored) persist(*restored);
  if (infoNotice_ == notice) setInfoNotice(std::nullopt);
  setErrorMessage("Couldn’t make this chat incognito: its saved copy couldn’t be removed (" + *failure + ").");
}

void AppModel::setSensitivity(Sensitivity sensitivity) {
  mutateSelected([sensitivity](Conversation& c) { c.sensitivity = sensitivity; });
  if (const auto selected = selectedConversation()) persist(*selected);
}

void AppModel::setWikiMode(WikiMode mode) {
  mutateSelected([mode](Conversation& c) {
    c.wikiMode = mode;
    c.useWiki.reset();
  });
  if (const auto selected = selectedConversation()) persist(*selected);
}

void AppModel::persist(const Conversation& conversation) {
  if (conversation.isIncognito == true) return;
  saveConversation(conversation);
}

bool AppModel::canReturnToChat() const {
  return pageOpenedFromChat_ && (findConversation(*pageOpenedFromChat_) != conversations_.end() ||
                                 lockedHeaders().contains(*pageOpenedFromChat_));
}

void AppModel::returnToChat() {
  if (!canReturnToChat()) return;
  const Uuid chat = *pageOpenedFromChat_;
  setPageOpenedFromChat(std::nullopt);
  setSidebarMode(SidebarMode::chats);
  setSelectedID(chat);
  raiseComposerFocusToken();
}

}  // namespace orvik
