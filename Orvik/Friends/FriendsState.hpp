#pragma once

#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/BackgroundJob.hpp"
#include "Base/SnapshotWriter.hpp"
#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Friends/FriendsBox.hpp"
#include "Friends/FriendsHost.hpp"
#include "Friends/FriendsStore.hpp"
#include "Mail/PersonaReplier.hpp"
#include "Platform/Uuid.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the practice friends' values: X(Type, name, Name, initial value, Publish rule).
#define ORVIK_FRIENDS_VALUES(X)                                                          \
  X(sundrelane::FriendsBox, friendsBox, FriendsBox, emptyBox(), ifChanged)               \
  X(std::shared_ptr<sundrelane::FriendsStore>, friendsStore, FriendsStore, {}, always)   \
  X(std::optional<std::string>, friendsMessage, FriendsMessage, {}, ifChanged)           \
  X(std::optional<sundrelane::Uuid>, selectedFriendChat, SelectedFriendChat, {}, ifChanged) \
  X(std::set<sundrelane::Uuid>, friendsWaiting, FriendsWaiting, {}, ifChanged)

// The practice friends: the friends, their chats and the user's handle, the sealed file they are kept in,
// the chat shown, the chats whose friend is writing an answer and the friends page's notice line. Made
// once by the App, which hands it the store start-up opens and what was read from it; what it needs of the
// models comes through its host. Main thread only.
class FriendsState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  FriendsState(FriendsHost& host, QObject* parent);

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

  // ---- Operations ----

  // The names of the friends, in order.
  std::vector<std::string> friendNames() const;
  // Chat `id` of the box, or nothing.
  const sundrelane::FriendChat* chat(const sundrelane::Uuid& id) const;
  // Writes the box as it is now through the store's one writer, so the newest box is the last written; a
  // failure is told in friendsMessage. Nothing without a store. Gives the write's outcome.
  std::optional<QFuture<std::optional<JobError>>> saveFriends();
  // Whether a write of the box runs or waits.
  bool isSaving() const noexcept { return !writer_.isIdle(); }
  // Shows chat `id`, marks it read and saves.
  void openFriendChat(const sundrelane::Uuid& id);
  // Posts `text` (trimmed) as the user's message in chat `id` and saves; then the chat's friend answers in
  // the background, the chat in friendsWaiting meanwhile. The answer is saved as soon as it is posted; after
  // it, a chat without topics or whose messages number a multiple of 4 is given fresh topics, and saved
  // again. Nothing for blank text, a chat that is not there or one whose friend is gone. Without a local
  // model, or when the answer fails, friendsMessage says why; a failed topics request changes nothing.
  void sendFriendMessage(const std::string& text, const sundrelane::Uuid& id);
  // The whole chat as plain text, "<name>: <text>" a line.
  std::string friendChatText(const sundrelane::FriendChat& chat) const;
  // Asks for the to-dos, or the dates, of chat `id` (its whole text) under the title "Chat with <name>";
  // nothing for a chat that is not there or one whose friend is gone.
  void askTodos(const sundrelane::Uuid& id);
  void askDates(const sundrelane::Uuid& id);

  // ---- The settings pane's edits, each saved ----

  // Sets the user's handle as typed; false, changing nothing, for a handle FriendsBox::isHandle refuses.
  bool setMyHandle(const std::string& handle);
  // Adds the next made-up friend with an empty chat.
  void addFriend();
  // Renames, or describes, friend `id`; its handle and chat stay. No such friend changes nothing.
  void renameFriend(const sundrelane::Uuid& id, std::string name);
  void describeFriend(const sundrelane::Uuid& id, std::string about);
  // Replaces every friend, chat and the handle with the starting ones, and shows no chat.
  void startOver();

 signals:
  // A chat's text is to be read for to-dos, or for dates, under `title`.
  void todosAsked(const std::string& text, const std::string& title);
  void datesAsked(const std::string& text, const std::string& title);

 private:
  // What one write of the box writes, and with which store.
  using BoxWrite = std::pair<std::shared_ptr<sundrelane::FriendsStore>, sundrelane::FriendsBox>;
  static SnapshotWriter<BoxWrite> writerFor(FriendsState* state);
  // The chat's text and title for the to-do and date finders; nothing without the chat or its friend.
  std::optional<std::pair<std::string, std::string>> extraction(const sundrelane::Uuid& id) const;
  QCoro::Task<> answer(sundrelane::Uuid chatID, sundrelane::Persona speaker, sundrelane::PersonaReplier replier);
  void setWaiting(const sundrelane::Uuid& chat, bool waiting);
  // Shows and saves `changed`, unless it is the box already shown.
  void change(sundrelane::FriendsBox changed);
  void editFriend(const sundrelane::Uuid& id, const std::function<void(sundrelane::Persona&)>& edit);

  FriendsHost& host_;
  SnapshotWriter<BoxWrite> writer_ = writerFor(this);
};

}  // namespace orvik
