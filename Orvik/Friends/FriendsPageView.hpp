#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "Base/StateLink.hpp"
#include "Friends/FriendRows.hpp"
#include "Friends/FriendsState.hpp"

namespace orvik {

// What the friends page shows and does: the filter and the list under it, the notice line, and the chat
// shown with its messages and composer. Its own state (the filter, the unfolded topic and the draft) starts
// afresh with each page; everything else follows the friends state. The topics and mentions of the box are
// worked out once per change of the box. Main thread only.
class FriendsPageView : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  enum class Filter { People, Topics, Mentions };
  Q_ENUM(Filter)

 private:
  Q_PROPERTY(orvik::FriendsState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(orvik::FriendListRows* rows READ rows CONSTANT)
  Q_PROPERTY(orvik::FriendMessageRows* messages READ messages CONSTANT)
  Q_PROPERTY(Filter filter READ filter NOTIFY listChanged)
  // The unfolded topic, "" for none.
  Q_PROPERTY(QString topic READ topic NOTIFY listChanged)
  // How many of the friends' messages mention the user.
  Q_PROPERTY(int mentionCount READ mentionCount NOTIFY listChanged)
  // The notice line, "" for none.
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
  // Whether the draft holds more than spaces and tabs.
  Q_PROPERTY(bool canSend READ canSend NOTIFY draftChanged)
  // The chat shown: only while a chat is selected and its friend is there; the rest is empty without one.
  Q_PROPERTY(bool hasChat READ hasChat NOTIFY chatChanged)
  Q_PROPERTY(QString name READ name NOTIFY chatChanged)
  Q_PROPERTY(QString handle READ handle NOTIFY chatChanged)
  Q_PROPERTY(QStringList topics READ topics NOTIFY chatChanged)
  // "<name> is typing…" while the friend's answer is being written, else "".
  Q_PROPERTY(QString typing READ typing NOTIFY chatChanged)
  Q_PROPERTY(QString composerPlaceholder READ composerPlaceholder NOTIFY chatChanged)
  // How many messages the chat shown holds; the conversation scrolls to the newest when it changes.
  Q_PROPERTY(int messageCount READ messageCount NOTIFY messageCountChanged)

 public:
  explicit FriendsPageView(QObject* parent = nullptr);

  FriendsState* model() const { return model_.get(); }
  void setModel(FriendsState* model);
  FriendListRows* rows() { return &rows_; }
  FriendMessageRows* messages() { return &messages_; }
  Filter filter() const { return filter_; }
  QString topic() const;
  int mentionCount() const { return static_cast<int>(mentions_.size()); }
  QString message() const;
  QString draft() const { return draft_; }
  void setDraft(const QString& draft);
  bool canSend() const;
  bool hasChat() const { return shown_.has_value(); }
  QString name() const;
  QString handle() const;
  QStringList topics() const;
  QString typing() const;
  QString composerPlaceholder() const;
  int messageCount() const { return messageCount_; }

  // Shows the list of `filter` and folds the unfolded topic, also when that list already shows.
  Q_INVOKABLE void chooseFilter(orvik::FriendsPageView::Filter filter);
  // Unfolds `topic`, or folds it when it was unfolded.
  Q_INVOKABLE void chooseTopic(const QString& topic);
  // Opens the chat of id text `key`.
  Q_INVOKABLE void openChat(const QString& key);
  // Sends the draft to the chat shown, and empties the draft (also when it held only blanks).
  Q_INVOKABLE void send();
  Q_INVOKABLE void findTodos();
  Q_INVOKABLE void findDates();
  Q_INVOKABLE void closeMessage();

 signals:
  void modelChanged();
  void listChanged();
  void messageChanged();
  void draftChanged();
  void chatChanged();
  void messageCountChanged();

 private:
  // What the conversation pane shows of the selected chat.
  struct Shown {
    sundrelane::Uuid chat;
    sundrelane::Persona person;
    std::vector<std::string> topics;
    bool waiting = false;

    bool operator==(const Shown&) const = default;
  };

  void boxChanged();
  void showList();
  void showChat();

  StateLink<FriendsState> model_;
  FriendListRows rows_;
  FriendMessageRows messages_;
  Filter filter_ = Filter::People;
  std::optional<std::string> topic_;
  QString draft_;
  std::vector<std::string> allTopics_;
  std::vector<sundrelane::FriendMention> mentions_;
  std::optional<Shown> shown_;
  int messageCount_ = 0;
};

}  // namespace orvik
