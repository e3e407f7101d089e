// The open chat, and switching between places.
#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Navigation/TabOrder.hpp"
#include "Platform/RawValues.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// `order` with the entry named `moving` put onto `target`'s place; texts that name no case drop out.
template <class E>
std::vector<E> moved(const std::vector<E>& order, const std::string& moving, E target) {
  // The dragged entry arrives as text, so the whole order is moved as raw texts and turned back
  // into cases afterwards.
  return casesNamed<E>(TabOrder::move(rawValues(order), moving, rawValue(target)));
}

}  // namespace

// Null both when nothing is selected and when the selected id has no chat in memory, so callers
// must check the pointer.
const Conversation* AppModel::selectedChat() const { return selectedID_ ? chats().chatInMemory(*selectedID_) : nullptr; }

// Gives a copy, which the caller can keep while the chats change.
std::optional<Conversation> AppModel::selectedConversation() const {
  const Conversation* chat = selectedChat();
  if (chat == nullptr) return std::nullopt;
  return *chat;
}

void AppModel::openOrvikAI() {
  setSidebarMode(SidebarMode::chats);
  raiseComposerFocusToken();
  // An empty chat that is already selected is reused, so asking repeatedly does not pile up blank
  // chats.
  if (const Conversation* selected = selectedChat(); selected && selected->messages.empty()) return;
  chats().newConversation(false);
}

void AppModel::moveTab(const std::string& moving, SidebarTab target) { preferences_.setTabOrder(moved(preferences_.tabOrder(), moving, target)); }

void AppModel::moveContextTab(const std::string& moving, ContextTab target) {
  preferences_.setContextTabOrder(moved(preferences_.contextTabOrder(), moving, target));
}

void AppModel::open(SidebarTab tab) {
  switch (tab) {
    case SidebarTab::search:
      // The palette opens over the current place: the sidebar mode is left as it is.
      if (windowHost_) windowHost_->showPalette(true);
      break;
    case SidebarTab::browser:
      setSidebarMode(SidebarMode::browser);
      raiseBrowserFocusToken();
      break;
    case SidebarTab::friends: setSidebarMode(SidebarMode::friends); break;
    case SidebarTab::orvikAI: openOrvikAI(); break;
    case SidebarTab::library:
      setSidebarMode(SidebarMode::wiki);
      emit libraryHomeAsked();
      // Entering the Library from its tab forgets the chat a page was opened from, so
      // canReturnToChat turns false.
      setPageOpenedFromChat(std::nullopt);
      raiseLibraryRevealToken();
      break;
    case SidebarTab::rss: setSidebarMode(SidebarMode::rss); break;
    case SidebarTab::mail: setSidebarMode(SidebarMode::mail); break;
    case SidebarTab::notes: setSidebarMode(SidebarMode::notes); break;
  }
}

// A locked chat counts too, although it may not be listed; an id found in neither place gives
// false.
bool AppModel::canReturnToChat() const {
  return pageOpenedFromChat_ && (chats().listedChat(*pageOpenedFromChat_) ||
                                 locks().lockedHeaders().contains(*pageOpenedFromChat_));
}

void AppModel::returnToChat() {
  if (!canReturnToChat()) return;
  // Copied out first, because the next line empties the optional it is read from.
  const Uuid chat = *pageOpenedFromChat_;
  setPageOpenedFromChat(std::nullopt);
  chats().openChat(chat);
  raiseComposerFocusToken();
}

}  // namespace orvik
