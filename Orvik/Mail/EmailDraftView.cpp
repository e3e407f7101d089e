/*
 * Fills and hands on an e-mail draft. Typed fields pass through one setter that announces a change
 * only when the text differs, while a draft request runs as a coroutine that later writes either
 * subject and body or a failure sentence. A counter raised by each reset ties a running request to
 * the opening it started in.
 */
#include "EmailDraftView.hpp"

#include <QPointer>

#include "Agent/AgentTexts.hpp"
#include "AppModel/QmlValue.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/Clipboard.hpp"
#include "Mail/MailTexts.hpp"

namespace orvik {

using namespace sundrelane;

void EmailDraftView::setModel(MailState* object) {
  if (!model_.follow(object)) return;
  emit modelChanged();
}

void EmailDraftView::set(QString& field, const QString& text) {
  if (field == text) return;
  field = text;
  emit changed();
}

bool EmailDraftView::canDraft() const { return !working_ && MailTexts::canDraft(instruction_.toStdString()); }

void EmailDraftView::reset() {
  ++opening_;
  instruction_.clear();
  to_.clear();
  subject_.clear();
  body_.clear();
  working_ = false;
  problem_.clear();
  drafted_ = false;
  emit changed();
}

void EmailDraftView::draft() {
  if (!model_ || !canDraft()) return;
  drafting(instruction_);
}

// The instruction comes by value, so the coroutine keeps its own copy while typing or reset()
// changes instruction_.
QCoro::Task<> EmailDraftView::drafting(QString instruction) {
  QPointer<EmailDraftView> self(this);
  const unsigned opening = opening_;
  working_ = true;
  workingLine_ = qmlvalue::text(MailTexts::draftingLine(model_->draftingModel()));
  problem_.clear();
  emit changed();
  std::optional<EmailDraft> written;
  std::string failure;
  try {
    written = co_await model_->draftEmail(instruction.toStdString());
  } catch (const KBUpdateError& error) {
    failure = MailTexts::draftProblem(error);
  } catch (...) {
    failure = JobError(std::current_exception()).sentence();
  }
  // The view may be gone or reset after the wait, and self is tested first because opening_ is a
  // member. A request begun at opening 3 finds 4 after a reset and leaves working_ alone, which
  // may now belong to a newer request.
  if (!self || opening != opening_) co_return;
  working_ = false;
  if (written) {
    subject_ = qmlvalue::text(written->subject);
    body_ = qmlvalue::text(written->body);
    drafted_ = true;
  } else {
    problem_ = qmlvalue::text(failure);
  }
  emit changed();
}

void EmailDraftView::copy() {
  putOnClipboard(qmlvalue::text(EmailDraft{subject_.toStdString(), body_.toStdString()}.copiedText()));
}

void EmailDraftView::openInMail() {
  if (!model_) return;
  const bool opened = model_->openDraft(EmailDraft{subject_.toStdString(), body_.toStdString()}, to_.toStdString());
  // No mail program takes mailto links here: the desktop would open nothing without a word.
  const QString noProgram = qmlvalue::text(AgentTexts::noMailProgram);
  // Success takes back only this sentence; a drafting failure in problem_ stays.
  if (!opened) set(problem_, noProgram);
  else if (problem_ == noProgram) set(problem_, {});
}

void EmailDraftView::addReminder() {
  if (model_) model_->addSendReminder(subject_.toStdString());
}

}  // namespace orvik
