/*
 * Connects the practice friends and the user's handle to the settings host: follow() subscribes
 * and fills the list, the edit hooks forward to the host they are given, and a refused handle
 * leaves its sentence in handleRefusal_.
 */
#include "Settings/FriendsPaneView.hpp"

#include <utility>

#include "AppModel/QmlValue.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

using namespace sundrelane;

FriendsPaneView::FriendsPaneView(QObject* parent) : PeoplePaneView(parent) {}

void FriendsPaneView::follow() {
  on(&SettingsState::friendsChanged, this, &FriendsPaneView::showFriends);
  refuseHandle({});
  showFriends();
}

void FriendsPaneView::showFriends() { show(state() ? state()->host().friendsBox().friends : std::vector<Persona>{}); }

QString FriendsPaneView::myHandle() const {
  return state() ? qmlvalue::text(state()->host().friendsBox().myHandle) : QString();
}

void FriendsPaneView::setMyHandle(const QString& handle) {
  if (!state()) return;
  const bool kept = state()->host().setMyHandle(handle.toStdString());
  // The handle is read after the refusal, so the sentence is built with the one that stayed; a
  // kept handle clears the earlier sentence.
  refuseHandle(kept ? QString() : qmlvalue::text(SettingsTexts::handleRefused(state()->host().friendsBox().myHandle)));
}

void FriendsPaneView::refuseHandle(QString refusal) {
  if (refusal == handleRefusal_) return;
  handleRefusal_ = std::move(refusal);
  emit handleRefusalChanged();
}

void FriendsPaneView::renameOn(SettingsHost& host, const Uuid& id, const std::string& name) { host.renameFriend(id, name); }
void FriendsPaneView::describeOn(SettingsHost& host, const Uuid& id, const std::string& about) { host.describeFriend(id, about); }
void FriendsPaneView::addOn(SettingsHost& host) { host.addFriend(); }

void FriendsPaneView::startOverOn(SettingsHost& host) {
  host.startFriendsOver();
  // The refusal was about a handle that has just been replaced, so its sentence goes too.
  refuseHandle({});
}

}  // namespace orvik
