/*
 * Keeps the practice friends' box, saves its changes and has a local model write the friends'
 * answers. The box is never edited in place: a method copies it, alters the copy, sets it as a
 * whole and saves it through the one writer. Opening a chat and the settings edits do this through
 * change(), while the message flow sets and saves by itself. A sent message is posted first, then
 * answer() runs the model's requests in the background and takes up the current box again after
 * each wait.
 */
#include "Friends/FriendsState.hpp"

#include <QPointer>

#include <algorithm>

#include "Friends/FriendReplies.hpp"
#include "Friends/FriendsTexts.hpp"
#include "Mail/MailTestError.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

// The host is kept by reference and must outlive this state.
FriendsState::FriendsState(FriendsHost& host, QObject* parent) : QObject(parent), host_(host) {}

// Nothing is saved here, so starter friends reach the store only with the first later save.
void FriendsState::friendsRead(std::optional<FriendsBox> saved) {
  setFriendsBox(saved ? std::move(*saved) : FriendsBox::starter(currentDate()));
}

// With the store gone, saveFriends stops at its first check, and later edits live only in memory.
void FriendsState::friendsUnreadable() {
  setFriendsBox(FriendsBox::starter(currentDate()));
  setFriendsMessage(std::string(FriendsTexts::unreadable));
  setFriendsStore(nullptr);
}

std::vector<std::string> FriendsState::friendNames() const {
  std::vector<std::string> names;
  for (const Persona& person : friendsBox_.friends) names.push_back(person.name);
  return names;
}

// The pointer leads into friendsBox_ and is void once setFriendsBox replaces the box, so look the
// chat up again after each change.
const FriendChat* FriendsState::chat(const Uuid& id) const {
  const auto& chats = friendsBox_.chats;
  const auto found = std::find_if(chats.begin(), chats.end(), [&](const FriendChat& c) { return c.id == id; });
  return found == chats.end() ? nullptr : &*found;
}

// ---- Saving ----

SnapshotWriter<FriendsState::BoxWrite> FriendsState::writerFor(FriendsState* state) {
  // Each write carries its own copy of the box and a share of the store, so it goes on unharmed
  // when either is replaced in the state meanwhile.
  return SnapshotWriter<BoxWrite>([](const BoxWrite& write) { write.first->save(write.second); },
                                  [state](const JobError& error) {
                                    state->setFriendsMessage(FriendsTexts::saveFailed(error.sentence()));
                                  });
}

std::optional<QFuture<std::optional<JobError>>> FriendsState::saveFriends() {
  // An empty result means that no write was tried, unlike a future, which tells how one ended.
  if (!friendsStore_) return std::nullopt;
  return writer_.write({friendsStore_, friendsBox_});
}

// ---- Chats ----

void FriendsState::openFriendChat(const Uuid& id) {
  // The selection is not part of the box, so the chat is shown even when change() finds nothing to
  // do.
  setSelectedFriendChat(id);
  FriendsBox changed = friendsBox_;
  changed.markRead(id);
  change(std::move(changed));  // already read: nothing to write
}

// Every reason to refuse is checked before the box is touched. The speaker is a copy, since
// setting the new box makes `found` void.
void FriendsState::sendFriendMessage(const std::string& text, const Uuid& id) {
  std::string trimmed = Text::trimWhitespaceAndNewlines(text);
  if (trimmed.empty()) return;
  const FriendChat* found = chat(id);
  if (found == nullptr) return;
  std::optional<Persona> speaker = friendsBox_.friendWithID(found->friendID);
  if (!speaker) return;
  FriendsBox changed = friendsBox_;
  changed.post(std::move(trimmed), id, std::nullopt, currentDate());
  setFriendsBox(std::move(changed));
  saveFriends();

  // The message is posted and saved by now, so a missing model costs only the answer.
  std::string model = host_.replyModel();
  std::shared_ptr<LLMProvider> provider = model.empty() ? nullptr : host_.localProvider(model);
  if (!provider) {
    setFriendsMessage(MailTestError::needsLocalModel().what());
    return;
  }
  // Marked before answer() starts, because answer() takes the mark away at its end. It gets its
  // arguments by value, as it runs on after this call has returned.
  setWaiting(id, true);
  answer(id, std::move(*speaker), PersonaReplier{std::move(provider), std::move(model)});
}

QCoro::Task<> FriendsState::answer(Uuid chatID, Persona speaker, PersonaReplier replier) {
  // Becomes null if the state is destroyed during a wait, so it is checked after each co_await
  // before any member is used.
  QPointer<FriendsState> self(this);
  // Every step after a wait works on the box as it is then, by the chat's id: the user may go on meanwhile.
  if (const FriendChat* asked = chat(chatID)) {
    // The job gets copies of the chat and the friends, so the box may change on the main thread
    // while the model writes.
    auto writing = onPool([replier, speaker, asked = *asked, friends = friendsBox_.friends] {
      return FriendReplies::reply(replier, speaker, asked, friends);
    });
    auto written = co_await writing;
    if (!self) co_return;
    if (!written) {
      setFriendsMessage(PersonaReplier::failureSentence(speaker.name, written.error().sentence()));
    } else {
      // Copied from the box as it is after the wait, so messages the user sent meanwhile are kept.
      FriendsBox changed = friendsBox_;
      changed.post(std::move(written.value()), chatID, speaker.id, currentDate());
      // An answer in the chat on show counts as read at once; in another chat it keeps the unread
      // state that post gave it.
      if (selectedFriendChat_ == chatID) changed.markRead(chatID);
      setFriendsBox(std::move(changed));
      // Saved before the topics are asked for, so that the answer outlives a quit or a failed request.
      saveFriends();
      // Looked up afresh because the box was just replaced; null when the chat is no longer there.
      const FriendChat* answered = chat(chatID);
      // A chat with topics and 6 messages reaches 8 after one exchange, and 8 % 4 is 0, so topics
      // are asked for; the next exchange ends at 10 and asks for none. A chat without topics asks
      // after each answer.
      if (answered && (answered->messages.size() % 4 == 0 || answered->topics.empty())) {
        auto tagging = onPool([replier, tagged = *answered, existing = friendsBox_.allTopics()] {
          return FriendReplies::topics(replier, tagged, existing);
        });
        auto tags = co_await tagging;
        if (!self) co_return;
        // A failed request or an empty list leaves the old topics, and the chat may have gone
        // during this second wait.
        if (tags && !tags.value().empty() && chat(chatID) != nullptr) {
          FriendsBox retagged = friendsBox_;
          retagged.setTopics(tags.value(), chatID);
          // The same topics again would only cause a needless write.
          if (retagged != friendsBox_) {
            setFriendsBox(std::move(retagged));
            saveFriends();
          }
        }
      }
    }
  }
  // Reached after success and failure alike; only the returns for a destroyed state pass it by,
  // and those have no mark left to clear.
  setWaiting(chatID, false);
}

// Works on a copy because the setter takes the whole set and signals only when it differs.
void FriendsState::setWaiting(const Uuid& id, bool waiting) {
  std::set<Uuid> chats = friendsWaiting_;
  if (waiting) chats.insert(id);
  else chats.erase(id);
  setFriendsWaiting(std::move(chats));
}

std::string FriendsState::friendChatText(const FriendChat& chat) const {
  return FriendReplies::chatText(chat, friendsBox_.friends);
}

// ---- To-dos and dates ----

std::optional<std::pair<std::string, std::string>> FriendsState::extraction(const Uuid& id) const {
  const FriendChat* found = chat(id);
  if (found == nullptr) return std::nullopt;
  const std::optional<Persona> person = friendsBox_.friendWithID(found->friendID);
  if (!person) return std::nullopt;
  return std::pair{friendChatText(*found), FriendsTexts::chatTitle(person->name)};
}

void FriendsState::askTodos(const Uuid& id) {
  if (auto asked = extraction(id)) emit todosAsked(asked->first, asked->second);
}

void FriendsState::askDates(const Uuid& id) {
  if (auto asked = extraction(id)) emit datesAsked(asked->first, asked->second);
}

// ---- The settings pane's edits ----

void FriendsState::change(FriendsBox changed) {
  // Lets callers hand over a box without checking it: renaming a friend to the same name gives an
  // equal box, and so no signal and no write.
  if (changed == friendsBox_) return;
  setFriendsBox(std::move(changed));
  saveFriends();
}

bool FriendsState::setMyHandle(const std::string& handle) {
  // A refused handle is told by the result alone. A valid one gives true even when it equals the
  // present handle and nothing is written.
  if (!FriendsBox::isHandle(handle)) return false;
  FriendsBox changed = friendsBox_;
  changed.myHandle = handle;
  change(std::move(changed));
  return true;
}

void FriendsState::addFriend() {
  FriendsBox changed = friendsBox_;
  changed.addFriend();
  change(std::move(changed));
}

void FriendsState::renameFriend(const Uuid& id, std::string name) {
  // The name can be moved out because editFriend calls the edit at most once.
  editFriend(id, [&](Persona& person) { person.name = std::move(name); });
}

void FriendsState::describeFriend(const Uuid& id, std::string about) {
  editFriend(id, [&](Persona& person) { person.about = std::move(about); });
}

// The friend is sought in the copy, so the edit leaves the box on show alone until change()
// compares the two.
void FriendsState::editFriend(const Uuid& id, const std::function<void(Persona&)>& edit) {
  FriendsBox changed = friendsBox_;
  const auto person = std::ranges::find(changed.friends, id, &Persona::id);
  if (person == changed.friends.end()) return;
  edit(*person);
  change(std::move(changed));
}

// Saves without going through change(), so the file is written even if the box was equal. An
// answer under way still runs to its end and clears its own waiting mark.
void FriendsState::startOver() {
  setFriendsBox(FriendsBox::starter(currentDate()));
  setSelectedFriendChat(std::nullopt);
  saveFriends();
}

}  // namespace orvik
