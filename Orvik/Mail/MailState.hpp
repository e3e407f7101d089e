#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Mail/MailStore.hpp"
#include "Mail/Mailbox.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the practice mailbox's values: X(Type, name, Name, initial value, Publish rule).
#define ORVIK_MAIL_VALUES(X)                                                     \
  X(sundrelane::Mailbox, mailbox, Mailbox, {}, ifChanged)                        \
  X(std::shared_ptr<sundrelane::MailStore>, mailStore, MailStore, {}, always)    \
  X(std::optional<std::string>, mailMessage, MailMessage, {}, ifChanged)

// The practice mailbox: its made-up people and mails, the sealed file they are kept in and the mail page's
// notice line. Made once by the App, which hands it the store start-up opens and what was read from it.
// Main thread only.
class MailState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  explicit MailState(QObject* parent);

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
};

}  // namespace orvik
