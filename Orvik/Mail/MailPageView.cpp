/*
 * Turns the mail model's state into lists and properties for a page, and the page's actions into
 * calls on that model. Actions do not touch the lists themselves: the model's signals come back to
 * the slots here, which refill the rows and then announce the properties read from them. Selected
 * mail and folder live in the model, while the typed reply and the draft live here. Every path
 * copes with having no model, mostly by showing empty lists and texts.
 */
#include "MailPageView.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Mail/MailTexts.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

MailPageView::MailPageView(QObject* parent)
    : QObject(parent), folders_(this), people_(this), mails_(this), thread_(this) {}

// Looks the mail up afresh at each call instead of keeping a pointer across mailbox changes. A
// non-null result also proves that model_ is set, which the callers rely on when they use it
// unchecked.
const MailMessage* MailPageView::selectedMail() const {
  return model_ ? model_->message(model_->selectedMailID()) : nullptr;
}

void MailPageView::setModel(MailState* object) {
  if (!model_.follow(object)) return;
  model_.on(&MailState::mailboxChanged, this, &MailPageView::mailboxChanged);
  model_.on(&MailState::mailFolderChanged, this, &MailPageView::folderShown);
  model_.on(&MailState::selectedMailIDChanged, this, &MailPageView::selectionChanged);
  model_.on(&MailState::mailWaitingChanged, this, &MailPageView::readerChanged);
  model_.on(&MailState::mailMessageChanged, this, &MailPageView::noticeChanged);
  emit modelChanged();
  emit noticeChanged();
  // The new model has signalled nothing yet, so one full refresh is run by hand; it fills or
  // empties the lists, the reader and the compose choices.
  mailboxChanged();
}

void MailPageView::mailboxChanged() {
  const Mailbox empty;
  const Mailbox& mailbox = model_ ? model_->mailbox() : empty;
  folders_.show(mailbox);
  people_.show(mailbox.personas);
  // Goes out before composeChanged, so that choices already holds the new people when composeTo is
  // read again as a place in it.
  emit peopleChanged();
  folderShown();
  showReader();
  // The draft's person may have moved in the list, or gone.
  emit composeChanged();
}

void MailPageView::folderShown() {
  if (model_) mails_.show(model_->mailbox().messagesIn(model_->mailFolder()), model_->mailbox().personas);
  else mails_.show({}, {});
  emit folderChanged();
  // Must follow the refill of mails_, since canEmpty() counts its rows.
  emit listChanged();
}

void MailPageView::selectionChanged() {
  // Read before showReader() overwrites it. Going from one mail straight to another gives true and
  // true, which clears the reply; opening a mail from a closed reader gives false, so the text
  // kept at closing is still there.
  const bool wasReading = reading_;
  showReader();
  // The text typed for one mail is not meant for the next; a reader that closes keeps it.
  if (wasReading && reading_) setReplyText({});
}

void MailPageView::showReader() {
  const MailMessage* selected = selectedMail();
  if (selected) thread_.show(model_->mailbox().thread(selected->threadID), model_->mailbox().personas);
  else thread_.show({}, {});
  reading_ = selected != nullptr;
  emit readerChanged();
}

QString MailPageView::notice() const {
  return model_ && model_->mailMessage() ? qmlvalue::text(*model_->mailMessage()) : QString();
}

// Without a model this is 0, the first place in allMailFolders.
int MailPageView::folder() const {
  if (!model_) return 0;
  const auto found = std::find(allMailFolders.begin(), allMailFolders.end(), model_->mailFolder());
  return static_cast<int>(found - allMailFolders.begin());
}

QString MailPageView::folderTitle() const {
  return qmlvalue::text(title(model_ ? model_->mailFolder() : MailFolder::inbox));
}

bool MailPageView::canEmpty() const {
  return model_ && model_->mailFolder() == MailFolder::trash && mails_.rowCount() > 0;
}

QString MailPageView::selectedKey() const {
  return model_ && model_->selectedMailID() ? qmlvalue::text(model_->selectedMailID()->string()) : QString();
}

QString MailPageView::subject() const {
  const MailMessage* selected = selectedMail();
  return selected ? qmlvalue::text(selected->subject) : QString();
}

QString MailPageView::waitingLine() const {
  const MailMessage* selected = selectedMail();
  if (!selected || !model_->mailWaiting().contains(selected->threadID)) return {};
  return qmlvalue::text(MailTexts::writingLine(model_->mailbox().persona(MailTexts::correspondent(*selected))));
}

bool MailPageView::canReply() const {
  const MailMessage* selected = selectedMail();
  return selected && MailTexts::correspondent(*selected);
}

void MailPageView::setReplyText(const QString& text) {
  if (text == replyText_) return;
  replyText_ = text;
  emit replyTextChanged();
}

bool MailPageView::canSendReply() const { return MailTexts::canSend(replyText_.toStdString()); }

QStringList MailPageView::choices() const {
  QStringList out{qmlvalue::text(MailTexts::chooseSomeone)};
  if (!model_) return out;
  for (const Persona& person : model_->mailbox().personas) out.append(qmlvalue::text(MailTexts::personChoice(person)));
  return out;
}

// Finds the place anew from the stored id, so a reordered list still points at the same person.
// With people A, B, C and B chosen, the offset is 1 and the result 2, because place 0 is the
// "choose someone" entry. If B has left the mailbox the result is 0, though the id is kept.
int MailPageView::composeTo() const {
  if (!model_ || !composeTo_) return 0;
  const auto& personas = model_->mailbox().personas;
  const auto found = std::find_if(personas.begin(), personas.end(), [&](const Persona& p) { return p.id == *composeTo_; });
  return found == personas.end() ? 0 : 1 + static_cast<int>(found - personas.begin());
}

// The inverse of composeTo(): place 2 stores the id of personas[1], while 0, a negative place or
// one past the end stores no one. The signal goes out even when nothing changed, and compose()
// depends on that.
void MailPageView::setComposeTo(int place) {
  const std::vector<Persona> none;
  const auto& personas = model_ ? model_->mailbox().personas : none;
  composeTo_ = place >= 1 && static_cast<std::size_t>(place) <= personas.size()
                   ? std::optional(personas[static_cast<std::size_t>(place - 1)].id)
                   : std::nullopt;
  emit composeChanged();
}

void MailPageView::setComposeSubject(const QString& subject) {
  if (subject == composeSubject_) return;
  composeSubject_ = subject;
  emit composeChanged();
}

void MailPageView::setComposeBody(const QString& body) {
  if (body == composeBody_) return;
  composeBody_ = body;
  emit composeChanged();
}

// A place above 0 means that there is a model, that composeTo_ holds an id and that this person is
// still in the mailbox. sendCompose() uses both without further checks on the strength of this.
bool MailPageView::canSendCompose() const {
  return composing_ && composeTo() > 0 && MailTexts::canSend(composeBody_.toStdString());
}

std::optional<MailFolder> MailPageView::folderAt(int place) const {
  if (place < 0 || static_cast<std::size_t>(place) >= allMailFolders.size()) return std::nullopt;
  return allMailFolders[static_cast<std::size_t>(place)];
}

// An empty key stands for the selected mail, which lets move() and toggleRead() serve the reader
// as well as a list row. open() refuses the empty key, as that mail is already selected.
std::optional<Uuid> MailPageView::idOf(const QString& key) const {
  if (key.isEmpty()) return model_ ? model_->selectedMailID() : std::nullopt;
  return Uuid::parse(key.toStdString());
}

void MailPageView::chooseFolder(int place) {
  const std::optional<MailFolder> chosen = folderAt(place);
  // A place outside the list changes neither the folder nor the selection.
  if (!model_ || !chosen) return;
  model_->setMailFolder(*chosen);
  model_->setSelectedMailID(std::nullopt);
}

void MailPageView::open(const QString& key) {
  if (const auto id = idOf(key); model_ && id && !key.isEmpty()) model_->openMail(*id);
}

void MailPageView::toggleRead(const QString& key) {
  const MailMessage* mail = model_ ? model_->message(idOf(key)) : nullptr;
  if (mail) model_->markRead(mail->id, !mail->isRead);
}

void MailPageView::move(const QString& key, int place) {
  const std::optional<MailFolder> to = folderAt(place);
  if (const auto id = idOf(key); model_ && id && to) model_->moveMail(*id, *to);
}

void MailPageView::emptyTrash() {
  if (!model_) return;
  model_->emptyTrash();
  model_->setSelectedMailID(std::nullopt);
}

void MailPageView::dismissNotice() {
  if (model_) model_->setMailMessage(std::nullopt);
}

void MailPageView::sendReply() {
  const MailMessage* selected = selectedMail();
  // Trimming comes first, so a reply of blanks and line breaks counts as empty and is not sent.
  const std::string text = Text::trimWhitespaceAndNewlines(replyText_.toStdString());
  if (!selected || text.empty()) return;
  const std::optional<Uuid> to = MailTexts::correspondent(*selected);
  if (!to) return;
  // The thread is copied out so that nothing after sendMail() needs the selected pointer. It keeps
  // the answer in its conversation, whereas sendCompose() passes no thread.
  const Uuid thread = selected->threadID;
  model_->sendMail(*to, Mailbox::replySubject(selected->subject), text, thread);
  setReplyText({});
}

// The flag chooses the search: false for to-dos, true for dates as in findDates().
void MailPageView::findTodos() {
  if (model_ && model_->selectedMailID()) model_->findInThread(*model_->selectedMailID(), false);
}

void MailPageView::findDates() {
  if (model_ && model_->selectedMailID()) model_->findInThread(*model_->selectedMailID(), true);
}

// The fields are set directly, without a signal each; the one from setComposeTo() at the end
// announces them all, the opened sheet included.
void MailPageView::compose(int place) {
  composing_ = true;
  composeSubject_.clear();
  composeBody_.clear();
  setComposeTo(place);
}

// The draft's texts stay until compose() clears them.
void MailPageView::cancelCompose() {
  composing_ = false;
  emit composeChanged();
}

void MailPageView::sendCompose() {
  if (!canSendCompose()) return;
  const Uuid to = *composeTo_;
  // Closed before sending, so whatever reads the page during sendMail() sees no open sheet, and a
  // repeated call stops at canSendCompose().
  composing_ = false;
  model_->sendMail(to, composeSubject_.toStdString(), composeBody_.toStdString(), std::nullopt);
  emit composeChanged();
}

}  // namespace orvik
