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

#include "Base/BackgroundJob.hpp"
#include "Base/SnapshotWriter.hpp"
#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Mail/MailHost.hpp"
#include "Mail/MailStore.hpp"
#include "Mail/Mailbox.hpp"
#include "Platform/Uuid.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the practice mailbox's values: X(Type, name, Name, initial value, Publish rule).
#define ORVIK_MAIL_VALUES(X)                                                         \
  X(sundrelane::Mailbox, mailbox, Mailbox, {}, ifChanged)                            \
  X(std::shared_ptr<sundrelane::MailStore>, mailStore, MailStore, {}, always)        \
  X(std::optional<std::string>, mailMessage, MailMessage, {}, ifChanged)             \
  X(sundrelane::MailFolder, mailFolder, MailFolder, sundrelane::MailFolder::inbox, ifChanged) \
  X(std::optional<sundrelane::Uuid>, selectedMailID, SelectedMailID, {}, ifChanged)  \
  X(std::set<sundrelane::Uuid>, mailWaiting, MailWaiting, {}, ifChanged)

// The practice mailbox: its made-up people and mails, the sealed file they are kept in, the folder and
// mail shown, the threads whose answer is being written and the mail page's notice line. Made once by
// the App, which hands it the store start-up opens and what was read from it; what it needs of the
// models comes through its host. Main thread only.
class MailState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  MailState(MailHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(MailState, "orvikMailState")

  ORVIK_MAIL_VALUES(ORVIK_STATE_VALUE)

 public:
  // ---- Start-up ----

  // Takes the mailbox's store, and then what it held: none when nothing was saved yet, which starts the
  // starter mailbox. A file that could not be read starts the starter mailbox too, says so in mailMessage
  // and drops the store, so that the file is never written over.
  void open(std::shared_ptr<sundrelane::MailStore> store) { setMailStore(std::move(store)); }
  void mailboxRead(std::optional<sundrelane::Mailbox> saved);
  void mailboxUnreadable();

  // ---- Operations ----

  // The local model that plays the people, or "" when there is none.
  std::string mailReplyModel() const;
  // Writes the mailbox as it is now through the store's one writer, so the newest mailbox is the last
  // written; a failure is told in mailMessage. Nothing without a store. Gives the write's outcome.
  std::optional<QFuture<std::optional<JobError>>> saveMailbox();
  // Whether a write of the mailbox runs or waits.
  bool isSaving() const noexcept { return !writer_.isIdle(); }
  // Has the person `message` is addressed to answer it in the background, its thread in mailWaiting
  // meanwhile; the answer lands in the inbox, in the same thread, and is saved. Nothing for a mail to the
  // user or to someone no longer in the mailbox. Without a local model, or when the answer fails,
  // mailMessage says why.
  void requestReply(const sundrelane::MailMessage& message);
  // Selects mail `id` and, when it was unread, marks it read and saves.
  void openMail(const sundrelane::Uuid& id);
  // Moves mail `id` (that mail alone) to `folder`, closes it when it was selected, and saves.
  void moveMail(const sundrelane::Uuid& id, sundrelane::MailFolder folder);
  // Removes every mail in the trash and saves.
  void emptyTrash();
  // Sends the user's mail to person `to` (subject and body as given, in `thread` or a new one), saves, and
  // asks the person to answer. Gives the mail sent.
  sundrelane::MailMessage sendMail(const sundrelane::Uuid& to, std::string subject, std::string body,
                                   const std::optional<sundrelane::Uuid>& thread);
  // Marks mail `id` read or unread and saves.
  void markRead(const sundrelane::Uuid& id, bool isRead);
  // Has the to-dos, or the dates, of mail `id`'s thread found for review: every body of the thread, under
  // the mail's subject. Nothing for an id no mail has.
  void findInThread(const sundrelane::Uuid& id, bool dates);
  // The first mail with that id, or nullptr.
  const sundrelane::MailMessage* message(const std::optional<sundrelane::Uuid>& id) const;

  // ---- The people ----

  // Adds a person at the end, numbered after those there (Mailbox::newPerson), and saves.
  void addPerson();
  // Sets the name, or the sketch the model plays them from, of person `id` as typed (empty included), and
  // saves; their address stays. Nothing for an id no person has.
  void renamePerson(const sundrelane::Uuid& id, std::string name);
  void describePerson(const sundrelane::Uuid& id, std::string about);
  // Replaces every mail and person with the starting mailbox of now, selects no mail, and saves.
  void startOver();

  // ---- The e-mail draft ----

  // The model that drafts: the chat's.
  std::string draftingModel() const { return host_.chatModel(); }
  // Drafts an e-mail from the open chat and `instruction`; with no chat open it fails as an answer that
  // was no draft.
  QCoro::Task<sundrelane::EmailDraft> draftEmail(std::string instruction);
  // Puts "Send the email: <subject>" at the top of the to-do list, tied to the open chat when there is one.
  void addSendReminder(const std::string& subject);
  // Hands `draft` to the desktop's mail program as a new message to `to` (no recipient when empty); false
  // when no mail program takes it. A draft that makes no link opens nothing and is no failure.
  bool openDraft(const sundrelane::EmailDraft& draft, const std::string& to);

 private:
  // Applies `edit` to person `id` and saves; nothing for an id no person has.
  void editPerson(const sundrelane::Uuid& id, const std::function<void(sundrelane::Persona&)>& edit);
  // What one write of the mailbox writes, and with which store.
  using MailboxWrite = std::pair<std::shared_ptr<sundrelane::MailStore>, sundrelane::Mailbox>;
  static SnapshotWriter<MailboxWrite> writerFor(MailState* state);
  QCoro::Task<> answer(sundrelane::Persona persona, sundrelane::MailMessage message,
                       std::shared_ptr<sundrelane::LLMProvider> provider, std::string model);
  void setWaiting(const sundrelane::Uuid& thread, bool waiting);

  MailHost& host_;
  SnapshotWriter<MailboxWrite> writer_ = writerFor(this);
};

}  // namespace orvik
