/*
 * Turns the friends state into the rows and texts the friends page binds to. Signals of the state
 * lead to boxChanged, showList or showChat, which build their rows afresh and leave it to the
 * keyed models to work out what differs. What the user does to a chat goes to the state, and its
 * effect comes back through those same signals rather than being applied here. The cached topics
 * and mentions must be renewed before showList runs, since it reads them.
 */
#include "Friends/FriendsPageView.hpp"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

#include "AppModel/QmlValue.hpp"
#include "Friends/FriendsTexts.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;
using Kind = FriendRowKind::Kind;

namespace {

// The locale's short time format, hours and minutes only: some locales' short style (the C locale's among
// them) carries the seconds too.
QString shortTimeFormat(const QLocale& locale) {
  // Takes the separator away along with the seconds, so "HH:mm:ss" becomes "HH:mm" and an AM/PM
  // mark after them stays. Static, so the pattern is built once.
  static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
  return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

// The time of day of `date` in `format`.
std::string timeOfDay(Date date, const QLocale& locale, const QString& format) {
  // Qt reads the count as milliseconds since the Unix epoch and gives local time, so a row shows
  // the user's own clock.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return locale.toString(QDateTime::fromMSecsSinceEpoch(ms).time(), format).toStdString();
}

// A friend who is not found gives an empty name, so the row is still listed, only without a title.
std::string nameOf(const FriendsBox& box, const std::optional<Uuid>& person) {
  const std::optional<Persona> found = box.friendWithID(person);
  return found ? found->name : std::string();
}

}  // namespace

// The row models are members as well as QObject children; members are destroyed before the QObject
// base, so they have left the child list before it deletes its children.
FriendsPageView::FriendsPageView(QObject* parent) : QObject(parent), rows_(this), messages_(this) {}

void FriendsPageView::setModel(FriendsState* object) {
  if (!model_.follow(object)) return;
  model_.on(&FriendsState::friendsBoxChanged, this, &FriendsPageView::boxChanged);
  // The selection shows in two places, as the selected flag of a chat row and as the conversation,
  // so both are rebuilt. The waiting chats below touch only the conversation.
  model_.on(&FriendsState::selectedFriendChatChanged, this, [this] {
    showList();
    showChat();
  });
  model_.on(&FriendsState::friendsWaitingChanged, this, &FriendsPageView::showChat);
  model_.on(&FriendsState::friendsMessageChanged, this, &FriendsPageView::messageChanged);
  emit modelChanged();
  emit messageChanged();
  // Comes last to fill the page from the new model; with a null model the same call empties it.
  boxChanged();
}

// The caches are filled here because showList also runs when only the filter, topic or selection
// changes. mentionCount reads mentions_ and is announced by the listChanged that showList emits.
void FriendsPageView::boxChanged() {
  if (model_) {
    allTopics_ = model_->friendsBox().allTopics();
    mentions_ = model_->friendsBox().mentions();
  } else {
    allTopics_.clear();
    mentions_.clear();
  }
  showList();
  showChat();
}

// Without a model the list stays empty and the old rows go. listChanged is emitted even when the
// rows come out the same, because the filter, the topic and the mention count are announced by it
// too.
void FriendsPageView::showList() {
  std::vector<FriendListRow> next;
  if (model_) {
    const FriendsBox& box = model_->friendsBox();
    const std::optional<Uuid>& selected = model_->selectedFriendChat();
    // The key tells rows apart and may carry a topic, while the chat field is always the bare id
    // that openChat can parse. An empty selection equals no id, so no row is then selected.
    const auto chatRow = [&](const FriendChat& chat, std::string key, bool indented) {
      return FriendListRow{Kind::Chat, std::move(key), nameOf(box, chat.friendID), {}, chat.id.string(),
                           chat.unread > 0, selected == chat.id, indented};
    };
    switch (filter_) {
      case Filter::People:
        for (const FriendChat& chat : box.chats) next.push_back(chatRow(chat, chat.id.string(), false));
        break;
      case Filter::Topics:
        if (allTopics_.empty())
          next.push_back({Kind::Empty, "empty", "", {}, {}, false, false, false});
        for (const std::string& topic : allTopics_) {
          // With "work" unfolded, its row has the key "#work" and a chat below it "#work/<id>",
          // which differs from the bare id that the same chat has under People.
          next.push_back({Kind::Topic, "#" + topic, topic, {}, {}, false, topic_ == topic, false});
          // At most one topic matches topic_, so a chat that carries several topics is still
          // listed only once.
          if (topic_ != topic) continue;
          for (const FriendChat& chat : box.chats)
            if (std::find(chat.topics.begin(), chat.topics.end(), topic) != chat.topics.end())
              next.push_back(chatRow(chat, "#" + topic + "/" + chat.id.string(), true));
        }
        break;
      case Filter::Mentions:
        if (mentions_.empty()) next.push_back({Kind::Empty, "empty", "", {}, {}, false, false, false});
        for (const FriendMention& mention : mentions_)
          next.push_back({Kind::Mention, mention.message.id.string(), nameOf(box, mention.message.fromFriend),
                          mention.message.text, mention.chat.id.string(), false, false, false});
        break;
    }
  }
  rows_.replaceRows(std::move(next));
  emit listChanged();
}

// The model, the selection, the chat and its friend must all be there; if one is missing, next and
// lines stay empty and the conversation is cleared.
void FriendsPageView::showChat() {
  std::optional<Shown> next;
  std::vector<FriendMessageRow> lines;
  if (model_ && model_->selectedFriendChat()) {
    const Uuid id = *model_->selectedFriendChat();
    if (const FriendChat* found = model_->chat(id)) {
      if (std::optional<Persona> person = model_->friendsBox().friendWithID(found->friendID)) {
        next = Shown{id, std::move(*person), found->topics, model_->friendsWaiting().contains(id)};
        const QLocale locale;
        const QString format = shortTimeFormat(locale);
        // A message without a fromFriend is the user's own, which is how sendFriendMessage posts
        // it.
        for (const FriendMessage& message : found->messages)
          lines.push_back({message.id.string(), message.text, timeOfDay(message.date, locale, format),
                           !message.fromFriend, false});
      }
    }
  }
  // Counted before the typing line is added: five messages and a friend writing make six rows but
  // a messageCount of 5, so the typing line alone never announces a new message.
  const int count = static_cast<int>(lines.size());
  if (next && next->waiting) lines.push_back({"typing", FriendsTexts::typing(next->person.name), {}, false, true});
  messages_.replaceRows(std::move(lines));
  if (count != messageCount_) {
    messageCount_ = count;
    emit messageCountChanged();
  }
  // Shown holds no messages, so a new message in the same chat changes the rows and the count
  // without emitting chatChanged.
  if (next == shown_) return;
  shown_ = std::move(next);
  emit chatChanged();
}

QString FriendsPageView::topic() const { return qmlvalue::text(topic_.value_or("")); }

QString FriendsPageView::message() const {
  return model_ ? qmlvalue::text(model_->friendsMessage().value_or("")) : QString();
}

// Setting the same text again emits nothing, which keeps a two-way binding with the text field
// from going round.
void FriendsPageView::setDraft(const QString& draft) {
  if (draft == draft_) return;
  draft_ = draft;
  emit draftChanged();
}

bool FriendsPageView::canSend() const {
  return std::any_of(draft_.begin(), draft_.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

QString FriendsPageView::name() const { return shown_ ? qmlvalue::text(shown_->person.name) : QString(); }

QString FriendsPageView::handle() const { return shown_ ? qmlvalue::text(shown_->person.address) : QString(); }

QStringList FriendsPageView::topics() const {
  QStringList list;
  if (shown_)
    for (const std::string& topic : shown_->topics) list.append(qmlvalue::text(topic));
  return list;
}

QString FriendsPageView::typing() const {
  return shown_ && shown_->waiting ? qmlvalue::text(FriendsTexts::typing(shown_->person.name)) : QString();
}

QString FriendsPageView::composerPlaceholder() const {
  return shown_ ? qmlvalue::text(FriendsTexts::composerPlaceholder(shown_->person.name)) : QString();
}

void FriendsPageView::chooseFilter(Filter filter) {
  filter_ = filter;
  topic_.reset();
  showList();
}

// With "work" unfolded, choosing "work" folds it and choosing "home" unfolds that in its place.
void FriendsPageView::chooseTopic(const QString& topic) {
  std::string chosen = topic.toStdString();
  if (topic_ == chosen) topic_.reset();
  else topic_ = std::move(chosen);
  showList();
}

// A key that does not parse as an id is ignored. The page itself changes only once the state
// signals the new selection.
void FriendsPageView::openChat(const QString& key) {
  const std::optional<Uuid> id = Uuid::parse(key.toStdString());
  if (model_ && id) model_->openFriendChat(*id);
}

// Goes to the chat on show, so a selected chat whose friend is gone gets nothing. The draft is
// emptied last, as it is read for the message first.
void FriendsPageView::send() {
  if (model_ && shown_) model_->sendFriendMessage(draft_.toStdString(), shown_->chat);
  setDraft({});
}

void FriendsPageView::findTodos() {
  if (model_ && shown_) model_->askTodos(shown_->chat);
}

void FriendsPageView::findDates() {
  if (model_ && shown_) model_->askDates(shown_->chat);
}

void FriendsPageView::closeMessage() {
  if (model_) model_->setFriendsMessage(std::nullopt);
}

}  // namespace orvik
