// Which chats the sidebar lists and search may see, from the chats and the lock state the App links.
#include "AppModel/AppModel.hpp"
#include "Records/ChatList.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The lock state while none is linked: nothing locked, hidden or revealed.
class NoLocks final : public ChatLocks {
 public:
  const LockedHeaderMap& lockedHeaders() const override { return headers_; }
  const LockRecordMap& lockRecords() const override { return records_; }
  const UuidSet& hiddenIDs() const override { return ids_; }
  const UuidSet& hiddenRevealed() const override { return ids_; }
  Writing writingOf(const Uuid&) const override { return {}; }
  void addSealed(const std::vector<LockedChatHeader>&) override {}
  void forget(const Uuid&) override {}
  void lockWhenLeft(const Uuid&) override {}
  QCoro::Task<> lockNowAndMoveOn(Uuid) override { co_return; }
  void hideRevealedAgain() override {}

 private:
  LockedHeaderMap headers_;
  LockRecordMap records_;
  UuidSet ids_;
};

}  // namespace

ChatLocks& AppModel::locks() const {
  static NoLocks none;
  return locks_ ? *locks_ : none;
}

void AppModel::linkLocks(ChatLocks* locks) {
  locks_ = locks;
  visiblePositions_.reset();
  visibleHeaders_.reset();
  searchablePositions_.reset();
}

void AppModel::watchChatLists() {
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::hiddenIDsChanged, &AppModel::hiddenRevealedChanged,
                       &AppModel::selectedIDChanged})
    connect(this, changed, this, [this] { visiblePositions_.reset(); });
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockedHeadersChanged})
    connect(this, changed, this, [this] { visibleHeaders_.reset(); });
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockRecordsChanged, &AppModel::lockedHeadersChanged,
                       &AppModel::hiddenIDsChanged})
    connect(this, changed, this, [this] { searchablePositions_.reset(); });
}

std::vector<const Conversation*> AppModel::chatsAt(const std::vector<std::size_t>& positions) const {
  std::vector<const Conversation*> out;
  out.reserve(positions.size());
  for (const std::size_t i : positions)
    if (i < conversations_.size()) out.push_back(&conversations_[i]);
  return out;
}

bool AppModel::isHiddenFromList(const Uuid& id) const {
  return ChatList::isHiddenFromList(id, hiddenIDs(), hiddenRevealed(), selectedID_);
}

std::vector<const Conversation*> AppModel::visibleConversations() const {
  if (!visiblePositions_)
    visiblePositions_ = ChatList::visibleConversations(conversations_, hiddenIDs(), hiddenRevealed(), selectedID_);
  return chatsAt(*visiblePositions_);
}

const std::vector<LockedChatHeader>& AppModel::visibleLockedHeaders() const {
  if (!visibleHeaders_) visibleHeaders_ = ChatList::visibleLockedHeaders(lockedHeaders(), conversations_);
  return *visibleHeaders_;
}

std::vector<const Conversation*> AppModel::searchableConversations() const {
  if (!searchablePositions_)
    searchablePositions_ = ChatList::searchableConversations(conversations_, lockRecords(), lockedHeaders(), hiddenIDs());
  return chatsAt(*searchablePositions_);
}

}  // namespace orvik
