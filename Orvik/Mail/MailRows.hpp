#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Base/KeyedRows.hpp"
#include "Mail/Mailbox.hpp"

namespace orvik {

// The rows of the mail page's lists. Each list takes the mailbox as it is after a change and moves only
// the rows that change (KeyedRows), so the names, counts and times are worked out once per change, not per
// drawing, and a view keeps its rows and their focus. Main thread.

struct MailFolderRow {
  QString key;    // the folder's raw value
  int folder = 0;  // its place in allMailFolders
  QString title;
  int unread = 0;
  bool operator==(const MailFolderRow&) const = default;
};

// The four folders in their order, each with its unread count.
class MailFolderRows : public KeyedRows<MailFolderRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MailPageView")

 public:
  enum Role { FolderRole = Qt::UserRole + 1, TitleRole, UnreadRole };
  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(const sundrelane::Mailbox& mailbox);
};

struct MailPersonRow {
  QString key;  // the person's id text
  QString name;
  QString address;
  QString help;  // "Write to <name>. <about>"
  bool operator==(const MailPersonRow&) const = default;
};

// The made-up people in stored order.
class MailPeopleRows : public KeyedRows<MailPersonRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MailPageView")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, NameRole, AddressRole, HelpRole };
  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(const std::vector<sundrelane::Persona>& personas);
};

struct MailRow {
  QString key;  // the mail's id text
  QString counterpart;
  QString time;  // the time of day only
  QString subject;
  QString preview;
  bool unread = false;
  // What its menu offers (MailTexts::rowActions).
  bool archive = false;
  bool toInbox = false;
  bool toTrash = false;
  bool operator==(const MailRow&) const = default;
};

// The mails of one folder, newest first.
class MailListRows : public KeyedRows<MailRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MailPageView")

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    CounterpartRole,
    TimeRole,
    SubjectRole,
    PreviewRole,
    UnreadRole,
    CanArchiveRole,
    CanMoveToInboxRole,
    CanTrashRole,
  };
  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(const std::vector<sundrelane::MailMessage>& mails, const std::vector<sundrelane::Persona>& personas);
  // The row of the mail `key`, or -1.
  Q_INVOKABLE int rowOf(const QString& key) const { return rowOfKey(key); }
};

struct MailCardRow {
  QString key;  // the mail's id text
  QString sender;
  QString when;  // date and time
  QString body;
  bool operator==(const MailCardRow&) const = default;
};

// The mails of the open thread, oldest first.
class MailThreadRows : public KeyedRows<MailCardRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MailPageView")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, SenderRole, WhenRole, BodyRole };
  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(const std::vector<sundrelane::MailMessage>& thread, const std::vector<sundrelane::Persona>& personas);
};

}  // namespace orvik
