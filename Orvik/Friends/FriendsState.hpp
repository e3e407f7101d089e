#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Friends/FriendsBox.hpp"
#include "Friends/FriendsStore.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the practice friends' values: X(Type, name, Name, initial value, Publish rule).
#define ORVIK_FRIENDS_VALUES(X)                                                          \
  X(sundrelane::FriendsBox, friendsBox, FriendsBox, emptyBox(), ifChanged)               \
  X(std::shared_ptr<sundrelane::FriendsStore>, friendsStore, FriendsStore, {}, always)   \
  X(std::optional<std::string>, friendsMessage, FriendsMessage, {}, ifChanged)

// The practice friends: the friends, their chats and the user's handle, the sealed file they are kept in
// and the friends page's notice line. Made once by the App, which hands it the store start-up opens and
// what was read from it. Main thread only.
class FriendsState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  explicit FriendsState(QObject* parent);

  ORVIK_STATE_SINGLETON(FriendsState, "orvikFriendsState")

  // No friends, no chats, and the user's handle "me": the box until the saved one is read.
  static sundrelane::FriendsBox emptyBox() { return sundrelane::FriendsBox{{}, {}, "me"}; }

  ORVIK_FRIENDS_VALUES(ORVIK_STATE_VALUE)

 public:
  // ---- Start-up ----

  // Takes the friends' store, and then what it held: none when nothing was saved yet, which starts the
  // starter friends. A file that could not be read starts the starter friends too, says so in
  // friendsMessage and drops the store, so that the file is never written over.
  void open(std::shared_ptr<sundrelane::FriendsStore> store) { setFriendsStore(std::move(store)); }
  void friendsRead(std::optional<sundrelane::FriendsBox> saved);
  void friendsUnreadable();
};

}  // namespace orvik
