#include "LockForms.hpp"

#include <QPointer>

#include <string>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "Records/ChatList.hpp"
#include "Records/ChatLock.hpp"
#include "Records/LockSheets.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

std::optional<Uuid> sheetChat(const AppModel* model, LockSheetKind::Case kind) {
  if (!model || !model->lockSheet() || model->lockSheet()->kind != kind) return std::nullopt;
  return model->lockSheet()->conversationID;
}

// Closes the lock sheet `kind` after its operation succeeded, unless the user has moved on to another.
void closeIfStill(AppModel& model, const LockSheetKind& kind) {
  if (model.lockSheet() == kind) model.setLockSheet(std::nullopt);
}

// Runs `operation` (a lock operation of the model, already started) and closes the sheet `kind` when it
// answers true.
QCoro::Task<> closingOnSuccess(QPointer<AppModel> model, LockSheetKind kind, QCoro::Task<bool> operation) {
  const bool done = co_await operation;
  if (done && model) closeIfStill(*model, kind);
}

}  // namespace

// ---- What the lock screens share ----------------------------------------------------------------------------

void LockForm::follow() {
  group({&AppModel::lockBusyChanged, &AppModel::lockErrorChanged}, &LockForm::lockChanged);
  group({&AppModel::lockSheetChanged}, &LockForm::chatChanged);
}

bool LockForm::busy() const { return appModel() && appModel()->lockBusy(); }

QString LockForm::error() const {
  return appModel() && appModel()->lockError() ? qmlvalue::text(*appModel()->lockError()) : QString();
}

void LockForm::cancel() {
  if (!appModel()) return;
  appModel()->setLockSheet(std::nullopt);
  appModel()->setLockError(std::nullopt);
}

// ---- Locking a chat ---------------------------------------------------------------------------------------------

void LockChatForm::follow() {
  LockForm::follow();
  group({&AppModel::recoveryCodeChanged, &AppModel::lockSheetChanged}, &LockChatForm::codeChanged);
}

std::optional<Uuid> LockChatForm::chat() const { return sheetChat(appModel(), LockSheetKind::Case::lock); }

QString LockChatForm::recoveryCode() const {
  const auto id = chat();
  if (!id) return {};
  const auto code = appModel()->recoveryCodeFor(*id);
  return code ? qmlvalue::text(*code) : QString();
}

bool LockChatForm::mismatch(const QString& password, const QString& again) const {
  return LockSheets::mismatch(password.toStdString(), again.toStdString());
}

QString LockChatForm::problem(const QString& password) const {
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
  if (!id || !canLock(password, again)) return;
  appModel()->lockChat(*id, password.toStdString(), hide);
}

void LockChatForm::cancel() {
  if (const auto id = chat()) appModel()->cancelLock(*id);
  LockForm::cancel();
}

void LockChatForm::copyCode() {
  if (const auto id = chat()) appModel()->copyRecoveryCode(*id);
}

void LockChatForm::done(bool hide) {
  const auto id = chat();
  if (!id || recoveryCode().isEmpty()) return;
  AppModel& model = *appModel();
  model.clearRecoveryCode();
  model.setLockSheet(std::nullopt);
  if (!hide) return;
  // Sealed now, so that it drops out of every list; then the next listed chat is chosen.
  model.lockNow(*id);
  model.setSelectedID(ChatList::selectionAfterLocking(model.visibleConversations(), model.visibleLockedHeaders(), *id));
  if (!model.selectedID()) model.newConversation(false);
}

// ---- Taking a lock off ------------------------------------------------------------------------------------------

std::optional<Uuid> RemoveLockForm::chat() const { return sheetChat(appModel(), LockSheetKind::Case::removeLock); }

void RemoveLockForm::remove(const QString& password) {
  const auto id = chat();
  if (!id || password.isEmpty() || busy()) return;
  closingOnSuccess(appModel(), LockSheetKind::removeLock(*id), appModel()->removeChatLock(*id, password.toStdString()));
}

// ---- Revealing hidden chats -------------------------------------------------------------------------------------

std::optional<Uuid> RevealForm::chat() const { return sheetChat(appModel(), LockSheetKind::Case::reveal); }

void RevealForm::reveal(const QString& password) {
  if (!chat() || password.isEmpty() || busy()) return;
  closingOnSuccess(appModel(), LockSheetKind::reveal(), appModel()->revealHidden(password.toStdString()));
}

// ---- The locked chat's page ---------------------------------------------------------------------------------------

void LockedChatForm::follow() {
  LockForm::follow();
  link().on({&AppModel::selectedIDChanged, &AppModel::lockedHeadersChanged, &AppModel::conversationsChanged}, this,
            &LockedChatForm::selectionMoved);
  shownChat_ = chat();
  emit chatChanged();
}

std::optional<Uuid> LockedChatForm::chat() const {
  const AppModel* model = appModel();
  if (!model || !model->selectedID() || !model->lockedHeaders().contains(*model->selectedID())) return std::nullopt;
  const Uuid id = *model->selectedID();
  if (model->findConversation(id) != model->conversations().end()) return std::nullopt;
  return id;
}

void LockedChatForm::selectionMoved() {
  const auto now = chat();
  if (now == shownChat_) return;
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
  [](QPointer<LockedChatForm> self, QCoro::Task<bool> unlocking) -> QCoro::Task<> {
    const bool done = co_await unlocking;
    if (done && self) emit self->opened();
  }(this, appModel()->unlockChat(*id, secret.toStdString(), isRecoveryCode));
}

void LockedChatForm::clearError() {
  if (appModel()) appModel()->setLockError(std::nullopt);
}

void LockedChatForm::requestDelete() {
  if (const auto id = chat()) appModel()->requestDelete(*id);
}

}  // namespace orvik
