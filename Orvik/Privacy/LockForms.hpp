#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <optional>

#include "Base/StateLink.hpp"
#include "LocksState.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// What the lock screens share: the locks' busy flag and error line, which every lock operation reports
// in, and the chat the screen stands for. Follows the LocksState its QML gives as `model`. The typed
// secrets stay in the screens' fields and come here only as arguments. Main thread only.
class LockForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the base of the lock screens' forms")

  Q_PROPERTY(orvik::LocksState* model READ model WRITE setModel NOTIFY modelChanged)

  // A lock operation runs.
  Q_PROPERTY(bool busy READ busy NOTIFY lockChanged)
  // The last lock operation's failure, or "".
  Q_PROPERTY(QString error READ error NOTIFY lockChanged)
  // The screen is up: its sheet is the one the model asks for (the locked page: a sealed chat is selected).
  Q_PROPERTY(bool shown READ shown NOTIFY chatChanged)

 public:
  explicit LockForm(QObject* parent = nullptr) : QObject(parent) {}

  LocksState* model() const { return locks_.get(); }
  // Follows `locks` from now on.
  void setModel(LocksState* locks);
  Q_SIGNAL void modelChanged();

  bool busy() const;
  QString error() const;
  bool shown() const { return chat().has_value(); }

  // Cancel (or Escape): the sheet closes and the error line is cleared; an operation already running goes
  // on to its end.
  Q_INVOKABLE virtual void cancel();

  Q_SIGNAL void lockChanged();
  Q_SIGNAL void chatChanged();

 protected:
  // The chat this screen stands for while it is up (the reveal sheet: the nil id); nothing otherwise.
  virtual std::optional<sundrelane::Uuid> chat() const { return std::nullopt; }
  // The sheet of `kind`'s chat while it is the one up.
  std::optional<sundrelane::Uuid> sheetChat(sundrelane::LockSheetKind::Case kind) const;
  // Ties the followed state's change signals to this form's groups; called whenever the state is replaced.
  virtual void follow();
  // Emits `signal` of this form on each of `changes` of the followed state, and once now.
  template <class Form>
  void group(std::initializer_list<void (LocksState::*)()> changes, void (Form::*signal)()) {
    auto* form = static_cast<Form*>(this);
    for (auto change : changes) locks_.on(change, form, signal);
    emit(form->*signal)();
  }
  LocksState* locks() const { return locks_.get(); }
  StateLink<LocksState>& link() { return locks_; }

 private:
  StateLink<LocksState> locks_;
};

// The lock-chat sheet: the form's rules, the lock, and the recovery code of this sheet's chat once it is
// locked, with Copy and Done.
class LockChatForm : public orvik::LockForm {
  Q_OBJECT
  QML_ELEMENT

  // The code to show once, for this sheet's chat only; "" while there is none.
  Q_PROPERTY(QString recoveryCode READ recoveryCode NOTIFY codeChanged)

 public:
  using LockForm::LockForm;

  QString recoveryCode() const;

  // The second field differs from the first under canonical equivalence (and is not empty).
  Q_INVOKABLE bool mismatch(const QString& password, const QString& again) const;
  // The length rule's sentence for a non-empty first field that breaks it, else "".
  Q_INVOKABLE QString problem(const QString& password) const;
  // "Lock chat" may start: no lock runs, the fields agree and the password keeps the rule.
  Q_INVOKABLE bool canLock(const QString& password, const QString& again) const;
  // The line under the hiding box.
  Q_INVOKABLE QString hidingNote(bool hide) const;

  // Starts locking this sheet's chat when canLock holds; the outcome shows through busy, error and
  // recoveryCode.
  Q_INVOKABLE void lock(const QString& password, const QString& again, bool hide);
  // Also drops a lock of this chat still deriving its keys, so that no code arrives for a closed sheet.
  void cancel() override;
  Q_INVOKABLE void copyCode();
  // Forgets the code and closes the sheet; with `hide`, seals the chat now and moves the selection to the
  // next listed chat (a new one when none is left).
  Q_INVOKABLE void done(bool hide);

  Q_SIGNAL void codeChanged();

 protected:
  std::optional<sundrelane::Uuid> chat() const override;
  void follow() override;
};

// The remove-lock sheet: the password, then the lock off and the sheet closed.
class RemoveLockForm : public orvik::LockForm {
  Q_OBJECT
  QML_ELEMENT

 public:
  using LockForm::LockForm;

  // Takes the lock off with `password` (not when empty or busy); success closes the sheet if it is still
  // this one.
  Q_INVOKABLE void remove(const QString& password);

 protected:
  std::optional<sundrelane::Uuid> chat() const override;
};

// The reveal-hidden sheet: a password tried on every hidden chat.
class RevealForm : public orvik::LockForm {
  Q_OBJECT
  QML_ELEMENT

 public:
  using LockForm::LockForm;

  // Tries `password` (not when empty or busy); when a chat opened, closes the sheet if it is still up.
  Q_INVOKABLE void reveal(const QString& password);

 protected:
  std::optional<sundrelane::Uuid> chat() const override;
};

// The locked chat's page: the selected sealed chat opened with its password or its recovery code, or
// deleted after the main window's confirmation.
class LockedChatForm : public orvik::LockForm {
  Q_OBJECT
  QML_ELEMENT

 public:
  using LockForm::LockForm;

  // Opens the chat with `secret` as typed (an empty one starts nothing); `opened` follows success.
  Q_INVOKABLE void open(const QString& secret, bool isRecoveryCode);
  // The mode switch and the choice of another sealed chat clear the error line.
  Q_INVOKABLE void clearError();
  // Asks the main window to confirm deleting the chat.
  Q_INVOKABLE void requestDelete();

  // The chat was opened; the page empties its field.
  Q_SIGNAL void opened();
  // Another sealed chat took this page's place: the page empties its field (the error line is cleared).
  Q_SIGNAL void otherChat();

 protected:
  std::optional<sundrelane::Uuid> chat() const override;
  void follow() override;

 private:
  void selectionMoved();
  std::optional<sundrelane::Uuid> shownChat_;
};

}  // namespace orvik
