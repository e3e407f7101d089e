/*
 * Gives the lock sheets and the locked chat's page their state, and passes their buttons on to
 * LocksState. The sheet forms use sheetChat() to learn whether their own sheet is open and for
 * which chat, and act only then; the locked chat's page follows the sealed chat being shown. The
 * busy flag and the error belong to LocksState, so the forms share them. Lock operations are
 * awaited, and what follows one first checks that the object it needs still exists.
 */
#include "LockForms.hpp"

#include <QPointer>

#include <string>

#include "AppModel/QmlValue.hpp"
#include "Records/ChatLock.hpp"
#include "Records/LockSheets.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Runs `operation` (a lock operation of `locks`, already started) and closes the sheet `kind` when it
// answers true, unless the user has moved on to another.
QCoro::Task<> closingOnSuccess(QPointer<LocksState> locks, LockSheetKind kind, QCoro::Task<bool> operation) {
  const bool done = co_await operation;
  // The wait may outlast the state, in which case `locks` is null. The open sheet is read only
  // now, after the wait, so one opened in the meantime stays open.
  if (done && locks && locks->host().lockSheet() == kind) locks->host().setLockSheet(std::nullopt);
}

}  // namespace

// ---- What the lock screens share ----------------------------------------------------------------------------

void LockForm::setModel(LocksState* locks) {
  if (!locks_.follow(locks)) return;
  follow();
  emit modelChanged();
}

// The forms that add signals of their own call this first, so they keep those for busy, error and
// sheet.
void LockForm::follow() {
  group({&LocksState::lockBusyChanged, &LocksState::lockErrorChanged}, &LockForm::lockChanged);
  group({&LocksState::sheetChanged}, &LockForm::chatChanged);
}

// Empty without a model, without an open sheet, or when the sheet is of another kind. A chat in
// the answer also means that locks() is set, so callers use it without a further check.
std::optional<Uuid> LockForm::sheetChat(LockSheetKind::Case kind) const {
  if (!locks()) return std::nullopt;
  const auto sheet = locks()->host().lockSheet();
  if (!sheet || sheet->kind != kind) return std::nullopt;
  return sheet->conversationID;
}

bool LockForm::busy() const { return locks() && locks()->lockBusy(); }

QString LockForm::error() const {
  return locks() && locks()->lockError() ? qmlvalue::text(*locks()->lockError()) : QString();
}

void LockForm::cancel() {
  if (!locks()) return;
  locks()->host().setLockSheet(std::nullopt);
  // The error is shared through LocksState, so one left here would show up in the next form
  // opened.
  locks()->setLockError(std::nullopt);
}

// ---- Locking a chat ---------------------------------------------------------------------------------------------

void LockChatForm::follow() {
  LockForm::follow();
  // The code shown depends on the sheet as well, since recoveryCode() asks for the code of the
  // sheet's chat.
  group({&LocksState::recoveryCodeChanged, &LocksState::sheetChanged}, &LockChatForm::codeChanged);
}

std::optional<Uuid> LockChatForm::chat() const { return sheetChat(LockSheetKind::Case::lock); }

QString LockChatForm::recoveryCode() const {
  const auto id = chat();
  if (!id) return {};
  const auto code = locks()->recoveryCodeFor(*id);
  return code ? qmlvalue::text(*code) : QString();
}

bool LockChatForm::mismatch(const QString& password, const QString& again) const {
  return LockSheets::mismatch(password.toStdString(), again.toStdString());
}

QString LockChatForm::problem(const QString& password) const {
  // An empty field gets no complaint, so a form nobody has typed in yet starts without a problem
  // shown.
  if (password.isEmpty()) return {};
  const auto sentence = ChatLock::passwordProblem(password.toStdString());
  return sentence ? qmlvalue::text(*sentence) : QString();
}

bool LockChatForm::canLock(const QString& password, const QString& again) const {
  return !busy() && LockSheets::acceptable(password.toStdString(), again.toStdString());
}

QString LockChatForm::hidingNote(bool hide) const { return qmlvalue::text(LockSheets::hidingNote(hide)); }

void LockChatForm::lock(const QString& password, const QString& again, bool hide) {
  const auto id = chat();
  // Checks canLock() itself and does not count on the button's state: a call while busy, or with
  // passwords that are not acceptable, starts nothing.
  if (!id || !canLock(password, again)) return;
  locks()->lockChat(*id, password.toStdString(), hide);
}

void LockChatForm::cancel() {
  // Must come before the base's cancel(), which closes the sheet: after that chat() is empty and
  // the chat whose locking is to be cancelled is no longer known.
  if (const auto id = chat()) locks()->cancelLock(*id);
  LockForm::cancel();
}

void LockChatForm::copyCode() {
  if (const auto id = chat()) locks()->copyRecoveryCode(*id);
}

void LockChatForm::done(bool hide) {
  const auto id = chat();
  // Locking can be finished only once there is a recovery code for this chat; before that the call
  // does nothing.
  if (!id || recoveryCode().isEmpty()) return;
  locks()->finishLocking(*id, hide);
}

// ---- Taking a lock off ------------------------------------------------------------------------------------------

std::optional<Uuid> RemoveLockForm::chat() const { return sheetChat(LockSheetKind::Case::removeLock); }

void RemoveLockForm::remove(const QString& password) {
  const auto id = chat();
  if (!id || password.isEmpty() || busy()) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
  // without its handle.
  closingOnSuccess(locks(), LockSheetKind::removeLock(*id), locks()->removeChatLock(*id, password.toStdString()));
}

// ---- Revealing hidden chats -------------------------------------------------------------------------------------

std::optional<Uuid> RevealForm::chat() const { return sheetChat(LockSheetKind::Case::reveal); }

void RevealForm::reveal(const QString& password) {
  if (!chat() || password.isEmpty() || busy()) return;
  closingOnSuccess(locks(), LockSheetKind::reveal(), locks()->revealHidden(password.toStdString()));
}

// ---- The locked chat's page ---------------------------------------------------------------------------------------

void LockedChatForm::follow() {
  LockForm::follow();
  link().on(&LocksState::chatsChanged, this, &LockedChatForm::selectionMoved);
  // The starting point for selectionMoved(), which compares each later chat with this one.
  shownChat_ = chat();
  emit chatChanged();
}

std::optional<Uuid> LockedChatForm::chat() const { return locks() ? locks()->shownSealedChat() : std::nullopt; }

void LockedChatForm::selectionMoved() {
  const auto now = chat();
  if (now == shownChat_) return;
  // From none to A, or from A to none, only chatChanged is sent. From A straight to B this is
  // true, so the error is cleared and otherChat is sent too.
  const bool another = now && shownChat_;
  shownChat_ = now;
  emit chatChanged();
  // Only the move from one sealed chat to another, on the page that stays: the first showing changes nothing.
  if (!another) return;
  clearError();
  emit otherChat();
}

void LockedChatForm::open(const QString& secret, bool isRecoveryCode) {
  const auto id = chat();
  if (!id) return;
  // `self` is a parameter and not a capture: the lambda is gone at the end of this statement, and
  // its captures with it, while parameters are kept in the coroutine for the whole wait.
  [](QPointer<LockedChatForm> self, QCoro::Task<bool> unlocking) -> QCoro::Task<> {
    const bool done = co_await unlocking;
    if (done && self) emit self->opened();
  }(this, locks()->unlockChat(*id, secret.toStdString(), isRecoveryCode));
}

void LockedChatForm::clearError() {
  if (locks()) locks()->setLockError(std::nullopt);
}

void LockedChatForm::requestDelete() {
  if (const auto id = chat()) locks()->host().requestDelete(*id);
}

}  // namespace orvik
