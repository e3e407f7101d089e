#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Base/StateLink.hpp"
#include "MailRows.hpp"
#include "MailState.hpp"

namespace orvik {

// What the mail page shows and does: the folders with their counts, the people, the chosen folder's mails,
// the open mail's thread with its reply, and the compose sheet's draft. The lists follow the mailbox by
// rows; the page's own state (the reply being typed, the draft) lives as long as the page. Main thread.
class MailPageView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::MailState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(orvik::MailFolderRows* folders READ folders CONSTANT)
  Q_PROPERTY(orvik::MailPeopleRows* people READ people CONSTANT)
  Q_PROPERTY(orvik::MailListRows* mails READ mails CONSTANT)
  Q_PROPERTY(orvik::MailThreadRows* thread READ thread CONSTANT)
  // The mailbox's notice line; "" for none.
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  // The folder listed: its place in the folder list, and its title.
  Q_PROPERTY(int folder READ folder NOTIFY folderChanged)
  Q_PROPERTY(QString folderTitle READ folderTitle NOTIFY folderChanged)
  // "Empty" shows: Trash is listed and holds mails.
  Q_PROPERTY(bool canEmpty READ canEmpty NOTIFY listChanged)
  // The id text of the selected mail ("" for none), and whether the reader shows it.
  Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY readerChanged)
  Q_PROPERTY(bool reading READ reading NOTIFY readerChanged)
  Q_PROPERTY(QString subject READ subject NOTIFY readerChanged)
  // "<name> is writing a reply…" while the open thread's answer is written; "" otherwise.
  Q_PROPERTY(QString waitingLine READ waitingLine NOTIFY readerChanged)
  // The open mail has someone to reply to.
  Q_PROPERTY(bool canReply READ canReply NOTIFY readerChanged)
  Q_PROPERTY(QString replyText READ replyText WRITE setReplyText NOTIFY replyTextChanged)
  Q_PROPERTY(bool canSendReply READ canSendReply NOTIFY replyTextChanged)
  // The compose sheet: open, its person's place in `choices` (0 "Choose someone", then the people), subject
  // and body.
  Q_PROPERTY(bool composing READ composing NOTIFY composeChanged)
  Q_PROPERTY(QStringList choices READ choices NOTIFY peopleChanged)
  Q_PROPERTY(int composeTo READ composeTo WRITE setComposeTo NOTIFY composeChanged)
  Q_PROPERTY(QString composeSubject READ composeSubject WRITE setComposeSubject NOTIFY composeChanged)
  Q_PROPERTY(QString composeBody READ composeBody WRITE setComposeBody NOTIFY composeChanged)
  Q_PROPERTY(bool canSendCompose READ canSendCompose NOTIFY composeChanged)

 public:
  explicit MailPageView(QObject* parent = nullptr);

  MailState* model() const { return model_.get(); }
  void setModel(MailState* model);

  MailFolderRows* folders() { return &folders_; }
  MailPeopleRows* people() { return &people_; }
  MailListRows* mails() { return &mails_; }
  MailThreadRows* thread() { return &thread_; }
  QString notice() const;
  int folder() const;
  QString folderTitle() const;
  bool canEmpty() const;
  QString selectedKey() const;
  bool reading() const { return reading_; }
  QString subject() const;
  QString waitingLine() const;
  bool canReply() const;
  QString replyText() const { return replyText_; }
  void setReplyText(const QString& text);
  bool canSendReply() const;
  bool composing() const { return composing_; }
  QStringList choices() const;
  int composeTo() const;
  void setComposeTo(int place);
  QString composeSubject() const { return composeSubject_; }
  void setComposeSubject(const QString& subject);
  QString composeBody() const { return composeBody_; }
  void setComposeBody(const QString& body);
  bool canSendCompose() const;

  // Lists folder `place` and closes the reader, even for the folder listed.
  Q_INVOKABLE void chooseFolder(int place);
  // Opens mail `key` in the reader (marking it read).
  Q_INVOKABLE void open(const QString& key);
  // Marks mail `key` the other way round.
  Q_INVOKABLE void toggleRead(const QString& key);
  // Moves mail `key` to folder `place`; the open mail when `key` is "".
  Q_INVOKABLE void move(const QString& key, int place);
  Q_INVOKABLE void emptyTrash();
  Q_INVOKABLE void dismissNotice();
  // Sends the reply typed to the open mail's correspondent, in its thread, and empties the field.
  Q_INVOKABLE void sendReply();
  // Has the open thread's to-dos, or dates, found for review.
  Q_INVOKABLE void findTodos();
  Q_INVOKABLE void findDates();
  // Opens the compose sheet with a fresh draft to choice `place` (0 for no one yet).
  Q_INVOKABLE void compose(int place);
  Q_INVOKABLE void cancelCompose();
  // Sends the draft and closes the sheet; nothing while it cannot be sent.
  Q_INVOKABLE void sendCompose();

 signals:
  void modelChanged();
  void noticeChanged();
  void folderChanged();
  void listChanged();
  void readerChanged();
  void replyTextChanged();
  void composeChanged();
  void peopleChanged();

 private:
  // The open mail, or nothing.
  const sundrelane::MailMessage* selectedMail() const;
  void mailboxChanged();
  void folderShown();
  void selectionChanged();
  void showReader();
  std::optional<sundrelane::MailFolder> folderAt(int place) const;
  std::optional<sundrelane::Uuid> idOf(const QString& key) const;

  StateLink<MailState> model_;
  MailFolderRows folders_;
  MailPeopleRows people_;
  MailListRows mails_;
  MailThreadRows thread_;
  bool reading_ = false;
  QString replyText_;
  bool composing_ = false;
  std::optional<sundrelane::Uuid> composeTo_;
  QString composeSubject_;
  QString composeBody_;
};

}  // namespace orvik
